#include "core/jobs/jobs_document.h"

#include "core/error.h"

#include <string_view>
#include <utility>

namespace kelvaro {

namespace {

constexpr std::string_view emptyJobs =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinJobs/>\r\n";
constexpr std::string_view rootName = "TovinJobs";

} // namespace

JobsDocument::JobsDocument(std::filesystem::path path) : path_(std::move(path)) {}

void JobsDocument::load() {
    try {
        guard_.load(
            path_,
            [this](const std::filesystem::path& file) {
                document_.load(file);
                const XmlElement root = document_.documentElement();
                if (!root || root.name() != rootName)
                    throw Error("The root element of \"" + file.string() + "\" is not \"" +
                                std::string(rootName) + "\"");
            },
            [this] { document_.parse(emptyJobs); });
    } catch (const Error&) {
        // A first start has no jobs file yet; the empty document is all there is to show.
        if (guard_.state() != LoadGuard::State::Missing)
            throw;
    }
}

XmlTovinJobs JobsDocument::root() {
    if (guard_.state() == LoadGuard::State::NotLoaded)
        load();
    return XmlTovinJobs(document_.documentElement());
}

bool JobsDocument::save() {
    return guard_.save([this](const std::filesystem::path& file) { document_.save(file); });
}

} // namespace kelvaro
