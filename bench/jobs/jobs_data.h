// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace kelvaro::bench {

// A generated data set for the job benchmarks: JOBS.xml with about `jobCount` jobs in trees
// up to six levels deep, a third of the jobs with sub-jobs in sequence, importance and
// difficulty drawn at random (a few empty or unreadable), each job at one of `placeCount`
// places; PLACES.xml with those places, the first one including twenty others, opening
// hours spread over the day. The same seed always gives the same files.
struct JobsData {
    std::filesystem::path jobsFile;
    std::filesystem::path placesFile;
    std::filesystem::path dayLog;
    std::string currentPlace;
};

JobsData generateJobsData(const std::filesystem::path& folder, int jobCount, int placeCount);

} // namespace kelvaro::bench
