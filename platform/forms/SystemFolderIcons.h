// SystemFolderIcons: the file dialogs' icons and types, which for the files of
// the system's pseudo-file folders (SystemFolders) are the plain file and
// folder ones. The usual ones are picked by reading the start of a file whose
// name says nothing of its kind, and reading some of those files waits for
// good (/proc/kmsg): a dialog the user takes there would hang the program.
#pragma once

#include <QFileIconProvider>

class SystemFolderIcons final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    [[nodiscard]] QIcon icon(const QFileInfo& info) const override;
    [[nodiscard]] QString type(const QFileInfo& info) const override;
};
