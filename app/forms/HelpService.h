// HelpService: the program's help. The help folder (the folder of
// ProgramState::Current().helpFile, "help" in the program folder) holds the pages and
// their topic list (HelpPages): a help-context number opens the page the list
// gives it, else a page "<number>.html", else the help's start page, the help
// file itself (the Contents). Pages open in the program's own help window
// (frmHelp), so help needs no web browser. When the help is not installed the
// user is told so plainly. The Getting Started Guide and web addresses open
// with the desktop's programs.
//
// Windows and menu items carry their help topic (HelpTopic.h) in the dynamic
// property "HelpContextID" (its number, an int). F1 shows the topic of the
// highlighted item of an open menu (else of that menu), whichever window the
// key is delivered to; with no menu open, that of the nearest widget around
// the focus that has one, out to the dialog's parent window; else the
// Contents. F1 never passes unanswered (installF1Handler).
#pragma once

#include "app/HelpTopic.h"

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace HelpService {

// Name of the dynamic property holding an object's help-context number.
inline constexpr char ContextProperty[] = "HelpContextID";

// The page a topic opens (a local file URL, with the place on the page as its
// fragment), or an empty URL when neither its page nor the start page exists.
// The Contents' page is the help file itself.
[[nodiscard]] QUrl topicUrl(HelpTopic topic);
// Opens the page of a topic in the help window; false (after telling the user)
// when the help is not installed.
bool showTopic(HelpTopic topic);
// The help topic of an object (its "HelpContextID" property), or None.
[[nodiscard]] HelpTopic contextOf(const QObject* object);
// Gives an object its help topic.
void setContext(QObject* object, HelpTopic topic);

// The Getting Started Guide: "Vigitrax.pdf" of the program folder.
[[nodiscard]] QString guideFile();
// Opens the guide with the desktop's PDF viewer (DesktopOpener). A missing guide
// gives "Getting Started Guide Missing" at once and false. Otherwise true, and
// when the desktop has no program for PDF files (or its program fails), which
// is known only once the desktop's opener ends, "Viewing Error" with the
// number 31 (no program associated; else the opener's exit status) says where
// the guide is, so that it can be opened by hand. When the user has pressed a
// key or a mouse button since asking, or no window of the program is active
// any more, it comes as a notice (Prompt::Message::notice), which takes none
// of the keys typed for the windows meanwhile.
bool showGettingStartedGuide();

// Opens a web address; failures pass silently.
void openWebAddress(const QString& address);

// The function that hands a URL to the desktop (QDesktopServices::openUrl by
// default); tests install their own. An empty function restores the default.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);

// Installs, once, the application-wide F1 handler.
void installF1Handler();

} // namespace HelpService
