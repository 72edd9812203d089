// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

// Every data file of the organiser, relative to the working directory (the data folder the
// launcher starts the program in). Nothing else in the program spells one of these paths.
namespace kelvaro::dataPaths {

inline const std::filesystem::path dataFolder{"dat"};
inline const std::filesystem::path todo{"dat/todo.lst"};
inline const std::filesystem::path done{"dat/done.lst"};
inline const std::filesystem::path allDone{"dat/alldone.lst"};
inline const std::filesystem::path places{"dat/PLACES.xml"};
inline const std::filesystem::path jobs{"dat/JOBS.xml"};
inline const std::filesystem::path anniversaries{"dat/AnuDate.lst"};
inline const std::filesystem::path diaryFolder{"dat/diary"};
inline const std::filesystem::path schedule{"dat/sched.db"};
inline const std::filesystem::path sayings{"dat/fortune/ypj"};
inline const std::filesystem::path sayingsIndex{"dat/fortune/ypj.idx"};
// Held by the running instance for as long as it runs.
inline const std::filesystem::path folderLock{"dat/kelvaro.lock"};
// Beside the data folder, opened with the desktop's handler.
inline const std::filesystem::path helpFile{"TovinHelp.html"};

} // namespace kelvaro::dataPaths
