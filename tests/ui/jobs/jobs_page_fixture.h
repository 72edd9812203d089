// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/jobs/job_tree.h"
#include "core/shell/workspace.h"
#include "support/fixed_clock.h"
#include "support/recording_message_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kelvaro::testing {

// A Job element: its name, then its other attributes as written in the file, then its
// sub-jobs.
inline QByteArray job(const char* name, const char* attributes = "", const QByteArray& sub = {}) {
    QByteArray text = QByteArray("<Job name=\"") + name + "\" " + attributes;
    return sub.isEmpty() ? text + "/>" : text + ">" + sub + "</Job>";
}

// A place open every day from `open` to `close` o'clock.
inline QByteArray place(const char* name, int open, int close, const char* includes = "") {
    QByteArray xml = QByteArray("<Place Name=\"") + name + "\" Comments=\"near " + name + "\">";
    for (int day = 1; day <= 7; ++day)
        xml += "<Open Day=\"" + QByteArray::number(day) + "\" OpenHour=\"" +
               QByteArray::number(open) + "\" OpenMinute=\"0\" CloseHour=\"" +
               QByteArray::number(close) + "\" CloseMinute=\"0\"/>";
    return xml + includes + "</Place>";
}

inline QByteArray jobsFile(const QByteArray& jobs) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinJobs>" + jobs + "</TovinJobs>\r\n";
}

inline QByteArray placesFile(const QByteArray& places) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinPlaces Version=\"1.1\">" + places +
           "</TovinPlaces>\r\n";
}

// A workspace over a data folder of its own: the jobs and places files and an empty day log.
struct JobsWorkspace {
    QTemporaryDir dir;
    RecordingMessageService messages;
    FixedClock clock{{2024, 3, 5, 9, 30, 0}};
    std::unique_ptr<Workspace> workspace;

    JobsWorkspace(const QByteArray& jobs, const QByteArray& places) {
        QDir(dir.path()).mkpath(QStringLiteral("dat"));
        write(QStringLiteral("dat/JOBS.xml"), jobsFile(jobs));
        write(QStringLiteral("dat/PLACES.xml"), placesFile(places));
        write(QStringLiteral("dat/done.lst"), {});
        workspace = std::make_unique<Workspace>(dir.path().toStdString());
        workspace->loadPlaces();
    }

    void write(const QString& relative, const QByteArray& bytes) {
        QFile file(dir.filePath(relative));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(relative));
    }
    QByteArray read(const QString& relative) const {
        QFile file(dir.filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The node of the first job of that name, in tree order.
    JobNode* node(const std::string& caption) const {
        JobNode* found = nullptr;
        workspace->jobTree().forEach([&](const JobNode& each) {
            if (!found && each.caption() == caption)
                found = const_cast<JobNode*>(&each);
        });
        if (!found)
            qFatal("no job %s", caption.c_str());
        return found;
    }
    // The tree as "name(sub,sub),name" for comparing shapes at a glance.
    QString shape() const { return shapeOf(nullptr); }
    QString shapeOf(const JobNode* parent) const {
        QStringList parts;
        const JobTree& tree = workspace->jobTree();
        for (std::size_t i = 0; i < tree.childCount(parent); ++i) {
            const JobNode* child = tree.child(parent, i);
            QString text = QString::fromStdString(child->caption());
            if (child->hasChildren())
                text += QLatin1Char('(') + shapeOf(child) + QLatin1Char(')');
            parts << text;
        }
        return parts.join(QLatin1Char(','));
    }
    // The same shape read from the jobs document, so tree and file can be compared.
    QString documentShape() const { return documentShapeOf(workspace->jobsDocument().root()); }
    template <class Collection> QString documentShapeOf(const Collection& parent) const {
        QStringList parts;
        for (const XmlJob& child : parent.items()) {
            QString text = QString::fromStdString(child.name());
            if (child.count() > 0)
                text += QLatin1Char('(') + documentShapeOf(child) + QLatin1Char(')');
            parts << text;
        }
        return parts.join(QLatin1Char(','));
    }
};

} // namespace kelvaro::testing
