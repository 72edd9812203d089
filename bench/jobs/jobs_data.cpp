// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobs_data.h"

#include <fstream>
#include <random>

namespace kelvaro::bench {

namespace {

// Used both for each job's place and for PLACES.xml, so every job names a place that exists there.
std::string placeName(int i) {
    return "Place " + std::to_string(i);
}

// Writes the job elements recursively into `out_`. `written_` numbers the jobs and stops the
// generation.
class Generator {
public:
    Generator(std::ostream& out, int jobCount, int placeCount)
        : out_(out), jobCount_(jobCount), placeCount_(placeCount) {}

    // Each `job` call writes one job and children are added only while the count is short, so
    // exactly `jobCount_` jobs are written.
    void run() {
        while (written_ < jobCount_)
            job(0);
    }

private:
    std::string number() {
        // A pick of 0 to 2 gives an empty value and 3 gives "abc". Otherwise tenths 0 to 13 are
        // written as "0" to "1.3", e.g. 10 gives "1" and 7 gives "0.7".
        const int pick = std::uniform_int_distribution<int>(0, 99)(random_);
        if (pick < 3)
            return "";
        if (pick < 4)
            return "abc";
        const int tenths = std::uniform_int_distribution<int>(0, 13)(random_);
        return tenths % 10 == 0 ? std::to_string(tenths / 10)
                                : std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    }

    void job(int depth) {
        const int id = written_++;
        // Sub-jobs are allowed only below depth 5, so trees are at most six levels deep; each job
        // gets them with a 40 % chance.
        const bool hasSubJobs =
            depth < 5 && std::uniform_int_distribution<int>(0, 99)(random_) < 40;
        // One job in three is a sequence, written as parallel="False".
        const bool sequence = std::uniform_int_distribution<int>(0, 2)(random_) == 0;
        // `placeCount_` must be at least 1, or the range is empty.
        const int place = std::uniform_int_distribution<int>(0, placeCount_ - 1)(random_);
        // Indented by two spaces per level, with top-level jobs at two.
        out_ << std::string(static_cast<std::size_t>(2 * (depth + 1)), ' ') << "<Job name=\"Job "
             << id << "\" comments=\"notes for job " << id << "\" done=\"False\" parallel=\""
             << (sequence ? "False" : "True") << "\" importance=\"" << number()
             << "\" difficulty=\"" << number() << "\" place=\"" << placeName(place) << "\"";
        if (!hasSubJobs) {
            out_ << " />\r\n";
            return;
        }
        out_ << ">\r\n";
        // One to four children, but the loop stops once the total is reached, so an opened job can
        // be closed with none.
        const int count = std::uniform_int_distribution<int>(1, 4)(random_);
        for (int i = 0; i < count && written_ < jobCount_; ++i)
            job(depth + 1);
        out_ << std::string(static_cast<std::size_t>(2 * (depth + 1)), ' ') << "</Job>\r\n";
    }

    std::ostream& out_;
    int jobCount_;
    int placeCount_;
    int written_ = 0;
    // A fixed seed, so every run writes the same files.
    std::mt19937 random_{20240501};
};

void writePlaces(const std::filesystem::path& file, int placeCount) {
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinPlaces Version=\"1.1\">\r\n";
    for (int i = 0; i < placeCount; ++i) {
        out << "  <Place Name=\"" << placeName(i) << "\" Comments=\"note " << i << "\">\r\n";
        // Opening hour 6 to 11, closing hour 14 to 22 at half past, the same on all seven days.
        const int opens = 6 + i % 6;
        const int closes = 14 + i % 9;
        for (int d = 1; d <= 7; ++d)
            out << "    <Open Day=\"" << d << "\" OpenHour=\"" << opens
                << "\" OpenMinute=\"0\" CloseHour=\"" << closes << "\" CloseMinute=\"30\" />\r\n";
        out << "    <IncPlaces>\r\n";
        // Only place 0 includes others. With 200 places these are places 7, 14, …, 140; with fewer
        // places the same index can come back.
        if (i == 0)
            for (int j = 1; j <= 20; ++j)
                out << "      <IncPlace Name=\"" << placeName(j * 7 % placeCount) << "\" />\r\n";
        out << "    </IncPlaces>\r\n  </Place>\r\n";
    }
    out << "</TovinPlaces>\r\n";
}

} // namespace

JobsData generateJobsData(const std::filesystem::path& folder, int jobCount, int placeCount) {
    // Place 0, the one with included places, is the current place.
    JobsData data{folder / "JOBS.xml", folder / "PLACES.xml", folder / "done.lst", placeName(0)};
    {
        std::ofstream out(data.jobsFile, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinJobs>\r\n";
        Generator(out, jobCount, placeCount).run();
        out << "</TovinJobs>\r\n";
    }
    writePlaces(data.placesFile, placeCount);
    // Creates an empty day log, truncating any file already there.
    std::ofstream(data.dayLog, std::ios::binary);
    return data;
}

} // namespace kelvaro::bench
