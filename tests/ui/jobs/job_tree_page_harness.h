// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/jobs/job_tree_editor.h"
#include "jobs_page_fixture.h"
#include "ui/jobs/job_tree_model.h"
#include "ui/jobs/job_tree_page.h"
#include "ui/jobs/job_tree_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace kelvaro;
using testing::job;
using testing::place;

Q_DECLARE_METATYPE(kelvaro::JobDropZone)

namespace jobtree {

// Two places; a job "Passport" in sequence with two sub-jobs, and three plain top-level jobs.
inline const QByteArray someJobs =
    job("Passport",
        "comments=\"photos\" done=\"False\" parallel=\"False\" importance=\"1.1\" "
        "difficulty=\"0.4\" place=\"Town hall\"",
        job("Fill in", "parallel=\"True\" importance=\"0.8\" difficulty=\"0.2\" place=\"home\"") +
            job("Hand in", "importance=\"0.85\" difficulty=\"5\" place=\"Nowhere\"")) +
    job("Lamp", "importance=\"0.5\" difficulty=\"0.1\" place=\"Market\"") +
    job("Letter", "importance=\"abc\" difficulty=\"0.3\" place=\"Home\"") + job("Bike");

struct Harness : testing::JobsWorkspace {
    std::unique_ptr<JobTreePage> page;
    // Every change the page makes to the tree is checked against Qt's rules for models.
    std::unique_ptr<QAbstractItemModelTester> modelTester;

    explicit Harness(const QByteArray& jobs = someJobs)
        : JobsWorkspace(jobs,
                        place("Home", 0, 24) + place("Town hall", 9, 17) + place("Market", 9, 18)) {
        page = std::make_unique<JobTreePage>(*workspace, messages, clock);
        modelTester = std::make_unique<QAbstractItemModelTester>(
            page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        page->resize(737, 579);
        page->loadJobTree();
        page->show();
    }

    template <class T> T* child(const char* name) {
        T* found = page->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    JobTreeView* tree() { return page->tasksEditView(); }
    QLineEdit* nameEdit() { return child<QLineEdit>("TaskNameEdit"); }
    QLineEdit* commentsEdit() { return child<QLineEdit>("TaskCommentsEdit"); }
    QSlider* importance() { return child<QSlider>("TaskImportanceBar"); }
    QSlider* difficulty() { return child<QSlider>("TaskDifficultyBar"); }
    QCheckBox* parallel() { return child<QCheckBox>("TasksCanParallel"); }
    QComboBox* placeBox() { return child<QComboBox>("JobPlaceComboBox"); }
    QModelIndex indexOf(const char* caption) { return page->model()->indexOf(node(caption)); }

    // Selects the job with a click on its caption, as the user does.
    void click(const char* caption) {
        const QRect rect = tree()->visualRect(indexOf(caption));
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(24, 4));
    }

    // Sends one drag step over the viewport with this tree's own drag data (or other data);
    // answers whether the view took it.
    bool dragOver(const QPoint& at, const QMimeData* data = nullptr) {
        std::unique_ptr<QMimeData> own(tree()->dragData());
        const QMimeData* dragged = data ? data : own.get();
        // Qt hands drag moves only to the widget that took the drag's entry.
        QDragEnterEvent enter(at, Qt::MoveAction, dragged, Qt::LeftButton, {});
        QApplication::sendEvent(tree()->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, dragged, Qt::LeftButton, {});
        QApplication::sendEvent(tree()->viewport(), &move);
        QDragLeaveEvent leave;
        QApplication::sendEvent(tree()->viewport(), &leave);
        return move.isAccepted();
    }
    bool drop(const QPoint& at) {
        std::unique_ptr<QMimeData> own(tree()->dragData());
        QDragEnterEvent enter(at, Qt::MoveAction, own.get(), Qt::LeftButton, {});
        QApplication::sendEvent(tree()->viewport(), &enter);
        QDropEvent event(QPointF(at), Qt::MoveAction, own.get(), Qt::LeftButton, {});
        QApplication::sendEvent(tree()->viewport(), &event);
        return event.isAccepted();
    }
    // A point in a zone of the row of that job.
    QPoint pointIn(const char* caption, JobDropZone zone) {
        const JobRowGeometry row = tree()->rowGeometry(indexOf(caption));
        const int y = (row.top + row.bottom) / 2;
        switch (zone) {
        case JobDropZone::Onto:
            return {row.captionRight - 2, y};
        case JobDropZone::InFront:
            return {row.iconLeft - 2, y};
        case JobDropZone::Nothing:
            break;
        }
        return {row.captionRight + 40, y};
    }
};

// Types text as an input method delivers it: one key event carrying all of it.
inline void typeText(QWidget* widget, const QString& text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

} // namespace jobtree
