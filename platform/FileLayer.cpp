// FileLayer: the failure hook of the file layer.
#include "platform/FileLayer.h"

namespace FileLayer {
namespace {

Hook g_hook; // tests only: failures on demand

} // namespace

void SetHook(Hook hook)
{
    g_hook = std::move(hook);
}

int Injected(const char* operation, const QString& path)
{
    return g_hook ? g_hook(QString::fromLatin1(operation), path) : 0;
}

} // namespace FileLayer
