// System: identity texts the study records: a new GUID for a new study, the
// computer's name for the merge log and the user's name for the edit log; and
// the description of this system the About box shows.
// None fails: a service that cannot answer gives an empty text.
#pragma once

#include <QString>

namespace System {

// A new GUID in registry form: 38 characters, braces, upper-case hex digits,
// e.g. {0A1B2C3D-0E0F-4A5B-8C9D-0E1F2A3B4C5D}.
[[nodiscard]] QString CreateGUIDString();
// The computer's host name (without domain), or "".
[[nodiscard]] QString GetComputerNameString();
// The logged-on user's name, at most 32 characters, or "".
[[nodiscard]] QString GetNetworkUserName();

// The lines of the About box, read from this system: the operating system's
// name and kernel version; the processor's model and count; the memory
// available and installed; the free space of the disk that holds `folder`.
// A value the system does not give reads "unknown".
[[nodiscard]] QString OperatingSystemText();
[[nodiscard]] QString ProcessorText();
[[nodiscard]] QString MemoryText();
[[nodiscard]] QString DiskSpaceText(const QString& folder);

} // namespace System
