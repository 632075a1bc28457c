// Where a file lies, as Windows writes paths: the rule by which wyvo.exe
// writes a listed file only when it lies in the current folder or below it,
// however links, junctions or mount points led there.
#ifndef WYVO_PLATFORM_WINDOWS_PATHS_H_
#define WYVO_PLATFORM_WINDOWS_PATHS_H_

#include <string_view>

namespace wyvo::platform {

// Whether the path `file` names an entry in the folder `folder` or below
// it. Both are full paths of one form: the system's names of open files
// (\Device\HarddiskVolume3\...), or paths where the "\\?\" and "\\?\UNC\"
// forms equal "C:\..." and "\\server\...". Names compare as Windows
// compares them (regardless of case), and a trailing separator of the
// folder counts for nothing.
[[nodiscard]] bool lies_within(std::wstring_view folder, std::wstring_view file);

}  // namespace wyvo::platform

#endif  // WYVO_PLATFORM_WINDOWS_PATHS_H_
