// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_tree_page_harness.h"

using namespace jobtree;

// The Job Tree page: the tree, the editors and the buttons over the core's tree and editor.
class JobTreePageTest final : public QObject {
    Q_OBJECT

private slots:
    void controlsStartAsTheTableSays() {
        Harness h;
        QCOMPARE(h.page->objectName(), QStringLiteral("EditTasksGroupBox"));
        QCOMPARE(h.page->title(), QStringLiteral("Job Tree"));
        QCOMPARE(h.tree()->objectName(), QStringLiteral("TasksEditView"));
        // The tree is indented 23 px per level, and edit triggers are off, so captions change only
        // through the editors.
        QCOMPARE(h.tree()->indentation(), 23);
        QCOMPARE(h.tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Both sliders run from 0 to 13 and start at 8.
        for (QSlider* slider : {h.importance(), h.difficulty()}) {
            QCOMPARE(slider->minimum(), 0);
            QCOMPARE(slider->maximum(), 13);
            QCOMPARE(slider->value(), 8);
        }
        QCOMPARE(h.importance()->tickPosition(), QSlider::TicksBothSides);
        QVERIFY(!h.parallel()->isChecked());
        QCOMPARE(h.parallel()->text(), QStringLiteral("Sub-jobs can be done in parallel"));
        QVERIFY(!h.placeBox()->isEditable());
        // Three places are loaded, and the first, Home, is shown until a job picks another.
        QCOMPARE(h.placeBox()->count(), 3);
        QCOMPARE(h.placeBox()->currentText(), QStringLiteral("Home"));
        const QList<QPair<const char*, const char*>> buttons{
            {"TasksAddBtn", "Add"},
            {"TasksChangeBtn", "Update Selected"},
            {"TasksDelBtn", "Delete"},
            {"SwitchToTasksViewBtn", "Switch to View"}};
        for (const auto& [name, text] : buttons)
            QCOMPARE(h.child<QPushButton>(name)->text(), QString::fromLatin1(text));
        // Every node is expanded after a load.
        QVERIFY(h.tree()->isExpanded(h.indexOf("Passport")));
        // Every node is expanded after a load.
        QCOMPARE(h.shape(), QStringLiteral("Passport(Fill in,Hand in),Lamp,Letter,Bike"));
    }

    void selectingAJobFillsTheEditors_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("parallel");
        QTest::addColumn<int>("importance");
        QTest::addColumn<int>("difficulty");
        QTest::addColumn<QString>("place");
        // Sliders show ten times the stored value: Passport's 1.1 and 0.4 appear as 11 and 4. It
        // runs in sequence, so the parallel box is clear.
        QTest::newRow("a sequence with its own place")
            << "Passport"
            << "photos" << false << 11 << 4 << "Town hall";
        // The stored place home matches the entry Home regardless of letter case. Jobs without
        // parallel="False" show the box ticked.
        QTest::newRow("a place in other letter case") << "Fill in"
                                                      << "" << true << 8 << 2 << "Home";
        // 0.85 shows as 8 because the fraction is cut off. 5 would be 50, so it is clamped to 13.
        // Nowhere is not a known place, so the first place is shown.
        QTest::newRow("tenfold truncated and clamped, unknown place shows the first")
            << "Hand in"
            << "" << true << 8 << 13 << "Home";
        QTest::newRow("no attributes at all") << "Bike"
                                              << "" << true << 8 << 8 << "Home";
    }
    // Lamp is clicked first so every editor holds Lamp's values; an editor the job fails to fill
    // would keep them.
    void selectingAJobFillsTheEditors() {
        QFETCH(QString, job);
        Harness h;
        h.click("Lamp");
        h.click(job.toUtf8().constData());
        QCOMPARE(h.nameEdit()->text(), job);
        QTEST(h.commentsEdit()->text(), "notes");
        QTEST(h.parallel()->isChecked(), "parallel");
        QTEST(h.importance()->value(), "importance");
        QTEST(h.difficulty()->value(), "difficulty");
        QTEST(h.placeBox()->currentText(), "place");
        QVERIFY(h.messages.errors.isEmpty());
    }

    // Letter's importance "abc" cannot be read. The name is filled, but the importance slider and
    // everything after it keep Lamp's values (5, 1, Market), not Letter's.
    void anUnreadableValueStopsTheFillingAtItsSlider() {
        Harness h;
        h.click("Lamp");
        h.click("Letter");
        QCOMPARE(h.messages.errors,
                 QStringList{QStringLiteral("'abc' is not a valid floating point value.")});
        // Filled before the slider; the later editors keep what "Lamp" put there.
        QCOMPARE(h.nameEdit()->text(), QStringLiteral("Letter"));
        QCOMPARE(h.importance()->value(), 5);
        QCOMPARE(h.difficulty()->value(), 1);
        QCOMPARE(h.placeBox()->currentText(), QStringLiteral("Market"));
    }

    void enterWalksFromNameToNotesToAdd() {
        Harness h;
        h.page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.page.get()));
        // The editors now show Passport, including its place, Town hall, which the new job will
        // take.
        h.click("Passport"); // a selection does not change where Add puts the job
        QSignalSpy rebuilds(h.page.get(), &JobTreePage::jobListToRebuild);
        h.nameEdit()->setFocus();
        h.nameEdit()->selectAll();
        QTest::keyClicks(h.nameEdit(), QStringLiteral("Paint fence"));
        // Enter in the name only moves focus to the notes. Nothing is added yet.
        QTest::keyClick(h.nameEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), h.commentsEdit());
        QCOMPARE(h.shape(), QStringLiteral("Passport(Fill in,Hand in),Lamp,Letter,Bike"));

        // The notes still show the selected job's; the user types over them.
        h.commentsEdit()->selectAll();
        QTest::keyClicks(h.commentsEdit(), QStringLiteral("white"));
        h.importance()->setValue(10);
        // Enter in the notes adds the job at top level even though Passport is selected. It clears
        // the name and notes but keeps the sliders and place.
        QTest::keyClick(h.commentsEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), h.nameEdit());
        QCOMPARE(h.nameEdit()->text(), QString());
        QCOMPARE(h.commentsEdit()->text(), QString());
        QCOMPARE(h.importance()->value(), 10);
        QCOMPARE(h.shape(),
                 QStringLiteral("Passport(Fill in,Hand in),Lamp,Letter,Bike,Paint fence"));
        QCOMPARE(h.documentShape(), h.shape());
        // The add asks the list page to rebuild exactly once.
        QCOMPARE(rebuilds.count(), 1);
        const XmlJob added = h.node("Paint fence")->job();
        QCOMPARE(added.comments(), "white");
        // Slider 10 is stored as 1, since it is divided by ten.
        QCOMPARE(added.importance(), "1");
        QCOMPARE(added.done(), "False");
        QCOMPARE(added.place(), "Town hall");

        // Enter in the notes with an empty name adds nothing and still returns to the name.
        h.commentsEdit()->setFocus();
        QTest::keyClick(h.commentsEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), h.nameEdit());
        // The empty name was refused, so there are still five top-level jobs and no further
        // rebuild.
        QCOMPARE(h.workspace->jobTree().topLevelCount(), std::size_t{5});
        QCOMPARE(rebuilds.count(), 1);
    }

    void updateSelectedRewritesTheJobAndItsCaption() {
        Harness h;
        h.click("Hand in");
        QSignalSpy rebuilds(h.page.get(), &JobTreePage::jobListToRebuild);
        // The click leaves the cursor after "Hand in", so the typed text is appended to the name.
        QTest::keyClicks(h.nameEdit(), QStringLiteral(" form"));
        h.child<QPushButton>("TasksChangeBtn")->click();
        QCOMPARE(h.page->model()->data(h.indexOf("Hand in form"), Qt::DisplayRole).toString(),
                 QStringLiteral("Hand in form"));
        const XmlJob job = h.node("Hand in form")->job();
        // 0.85 showed as 8 and is stored back as 0.8; 5 showed as 13, stored as 1.3.
        QCOMPARE(job.importance(), "0.8");
        // Update writes the sliders back, not the stored text. Nowhere was shown as Home and is
        // stored as Home.
        QCOMPARE(job.difficulty(), "1.3");
        QCOMPARE(job.place(), "Home");
        QCOMPARE(rebuilds.count(), 1);
    }

    // ---- typed edits are never dropped without a word

    // What the user changes in the editors after clicking a job is written into that job
    // when another job is clicked or the page is left, as Update Selected writes it.
    void editsOfTheShownJobAreWrittenWhenTheUserMovesOn_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("another job clicked") << QStringLiteral("click");
        QTest::newRow("the page left") << QStringLiteral("hide");
        QTest::newRow("the jobs saved") << QStringLiteral("save");
        QTest::newRow("the tree loaded again") << QStringLiteral("load");
    }
    // Each way of leaving must write the same edits as Update Selected would.
    void editsOfTheShownJobAreWrittenWhenTheUserMovesOn() {
        QFETCH(QString, way);
        Harness h;
        h.click("Lamp");
        QSignalSpy rebuilds(h.page.get(), &JobTreePage::jobListToRebuild);
        QTest::keyClicks(h.nameEdit(), QStringLiteral(" shade"));
        h.commentsEdit()->setFocus();
        QTest::keyClicks(h.commentsEdit(), QStringLiteral("blue"));
        // 12 is stored as 1.2.
        h.importance()->setValue(12);

        if (way == QLatin1String("click"))
            h.click("Bike");
        else if (way == QLatin1String("hide"))
            h.page->hide();
        else if (way == QLatin1String("save"))
            QVERIFY(h.workspace->saveJobs());
        else
            h.page->loadJobTree();

        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QCOMPARE(h.shape(), QStringLiteral("Passport(Fill in,Hand in),Lamp shade,Letter,Bike"));
        QCOMPARE(h.documentShape(), h.shape());
        const XmlJob lamp = h.node("Lamp shade")->job();
        QCOMPARE(lamp.comments(), "blue");
        QCOMPARE(lamp.importance(), "1.2");
        QCOMPARE(lamp.place(), "Market");
        QCOMPARE(h.page->model()->data(h.indexOf("Lamp shade"), Qt::DisplayRole).toString(),
                 QStringLiteral("Lamp shade"));
        // The count is at least one, because some ways of leaving may also rebuild for other
        // reasons.
        QVERIFY(rebuilds.count() >= 1);
        // After a click, the editors show the job that was clicked.
        if (way == QLatin1String("click"))
            QCOMPARE(h.nameEdit()->text(), QStringLiteral("Bike"));
        if (way == QLatin1String("save"))
            QVERIFY(h.read(QStringLiteral("dat/JOBS.xml")).contains("name=\"Lamp shade\""));
    }

    // Clicking around without typing writes nothing, even past a job whose value cannot
    // be shown.
    void clicksWithoutEditsWriteNothing() {
        // Only showing a job must not write its shown, rounded values back.
        Harness h;
        QSignalSpy rebuilds(h.page.get(), &JobTreePage::jobListToRebuild);
        for (const char* caption : {"Lamp", "Letter", "Hand in", "Bike", "Hand in"})
            h.click(caption);
        h.page->hide();
        // The one error comes from showing Letter. The later clicks must not turn into writes.
        QCOMPARE(h.messages.errors.size(), 1); // Letter's importance, when it was shown
        QCOMPARE(rebuilds.count(), 0);
        // Written back, these would read as the sliders show them: 0.8, 1.3 and 0.8.
        const XmlJob handIn = h.node("Hand in")->job();
        // If these had been written back, they would read 0.8, 1.3 and Home.
        QCOMPARE(handIn.importance(), "0.85");
        QCOMPARE(handIn.difficulty(), "5");
        QCOMPARE(h.node("Letter")->job().importance(), "abc");
        QCOMPARE(handIn.place(), "Nowhere");
    }

    // A name the day log's code page cannot hold is refused as it is entered, with the
    // character named; the job keeps its name, the text stays in the box, and a click on
    // another job keeps the user on this one.
    void aNameTheCodePageCannotHoldIsRefusedWhenEntered_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Add") << QStringLiteral("add");
        QTest::newRow("Update Selected") << QStringLiteral("update");
        QTest::newRow("another job clicked") << QStringLiteral("click");
        QTest::newRow("the page left") << QStringLiteral("hide");
    }
    void aNameTheCodePageCannotHoldIsRefusedWhenEntered() {
        QFETCH(QString, way);
        Harness h;
        // After this switch, a character outside GBK cannot be written to the day log. U+1F3C3 is
        // such a character.
        h.workspace->settings().codePage = "GBK";
        h.workspace->applyCodePage();
        const QString runner = QStringLiteral("Run ") + QString::fromUcs4(U"\U0001F3C3");
        // Every way except Add works on a selected job, Lamp.
        if (way != QLatin1String("add"))
            h.click("Lamp");
        h.nameEdit()->selectAll();
        typeText(h.nameEdit(), runner);

        if (way == QLatin1String("add")) {
            h.child<QPushButton>("TasksAddBtn")->click();
        } else if (way == QLatin1String("update")) {
            h.child<QPushButton>("TasksChangeBtn")->click();
        } else if (way == QLatin1String("click")) {
            h.click("Bike");
            // The click on Bike is refused, and the selection stays on Lamp.
            QCOMPARE(h.tree()->selectedNode(), h.node("Lamp"));
        } else {
            h.page->hide();
        }

        // QTRY_COMPARE keeps the event loop running until the one error has appeared.
        QTRY_COMPARE(h.messages.errors.size(), 1);
        QVERIFY2(h.messages.errors.first().contains(QStringLiteral("U+1F3C3")),
                 qPrintable(h.messages.errors.first()));
        QCOMPARE(h.nameEdit()->text(), runner);
        // No way of entering the name may change the tree or the document.
        QCOMPARE(h.shape(), QStringLiteral("Passport(Fill in,Hand in),Lamp,Letter,Bike"));
        QCOMPARE(h.documentShape(), h.shape());

        // A name it can hold goes through.
        h.page->show();
        h.nameEdit()->selectAll();
        typeText(h.nameEdit(), QStringLiteral("Run \u8dd1"));
        if (way == QLatin1String("add")) {
            h.child<QPushButton>("TasksAddBtn")->click();
            QCOMPARE(h.shape(),
                     QStringLiteral("Passport(Fill in,Hand in),Lamp,Letter,Bike,Run \u8dd1"));
        } else {
            // For the other ways, the click on Bike writes the pending name into Lamp.
            h.click("Bike");
            QCOMPARE(h.shape(), QStringLiteral("Passport(Fill in,Hand in),Run \u8dd1,Letter,Bike"));
        }
        // The accepted name adds no second error.
        QCOMPARE(h.messages.errors.size(), 1);
    }

    void deleteTakesTheSubtreeAlong() {
        Harness h;
        h.click("Passport");
        h.child<QPushButton>("TasksDelBtn")->click();
        // Passport's two sub-jobs go with it, in both the model and the document.
        QCOMPARE(h.shape(), QStringLiteral("Lamp,Letter,Bike"));
        QCOMPARE(h.documentShape(), h.shape());
        QCOMPARE(h.page->model()->rowCount(), 3);
        // A delete is not a completion, so nothing is logged as done.
        QCOMPARE(h.read(QStringLiteral("dat/done.lst")), QByteArray());
    }

    // The views hear of exactly the rows an add put there: none for an add that added
    // nothing, whether it returned or threw, and never a reset that would close every branch.
    void anAddAnnouncesOnlyTheRowsItAdded_data() {
        QTest::addColumn<bool>("adds");
        QTest::addColumn<bool>("throws");
        QTest::newRow("a job added") << true << false;
        QTest::newRow("nothing added") << false << false;
        QTest::newRow("refused with an error") << false << true;
        QTest::newRow("added, then an error") << true << true;
    }
    // topLevelAppended runs the callback and announces only rows the callback really added. Any
    // exception from the callback is passed on to the caller.
    void anAddAnnouncesOnlyTheRowsItAdded() {
        QFETCH(bool, adds);
        QFETCH(bool, throws);
        Harness h;
        JobTreeModel* model = h.page->model();
        QTreeView* view = h.tree();
        view->expand(h.indexOf("Passport"));
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(model, &QAbstractItemModel::modelAboutToBeReset);
        const auto append = [&] {
            if (adds) {
                // A new element is made under the document root, named, and appended to the tree
                // at top level (no parent).
                const XmlJob job = h.workspace->jobsDocument().root().add();
                job.setName("Paint fence");
                h.workspace->jobTree().append(nullptr, job);
            }
            if (throws)
                throw std::runtime_error("disk full");
        };
        bool threw = false;
        try {
            model->topLevelAppended(append);
        } catch (const std::runtime_error&) {
            threw = true;
        }
        QCOMPARE(threw, throws);
        QCOMPARE(resets.count(), 0);
        // In the case where the job is added and then an error is thrown, the row is still there
        // and still announced as row 4 under the root.
        QCOMPARE(model->rowCount(), adds ? 5 : 4);
        QCOMPARE(inserted.count(), adds ? 1 : 0);
        if (adds) {
            QCOMPARE(inserted.first().at(0).value<QModelIndex>(), QModelIndex());
            QCOMPARE(inserted.first().at(1).toInt(), 4);
            QCOMPARE(inserted.first().at(2).toInt(), 4);
            QCOMPARE(model->index(4, 0).data().toString(), QStringLiteral("Paint fence"));
        }
        // Passport stays expanded, so no reset closed the branches.
        QVERIFY(view->isExpanded(h.indexOf("Passport")));
    }

    void buttonsWithoutASelectionSayWhy_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("update") << "TasksChangeBtn"
                                << "No job is selected to modify.";
        QTest::newRow("delete") << "TasksDelBtn"
                                << "No job is selected to delete";
    }
    void buttonsWithoutASelectionSayWhy() {
        QFETCH(QString, button);
        Harness h;
        QSignalSpy rebuilds(h.page.get(), &JobTreePage::jobListToRebuild);
        // A name is typed so that the refusal cannot come from an empty name. It must come from
        // the missing selection.
        h.nameEdit()->setText(QStringLiteral("x"));
        h.page->findChild<QPushButton*>(button)->click();
        QTEST(h.messages.informations.join(QLatin1Char('|')), "message");
        QCOMPARE(h.shape(), QStringLiteral("Passport(Fill in,Hand in),Lamp,Letter,Bike"));
        QCOMPARE(rebuilds.count(), 0);
    }

    void settingJobsKeepsTheChosenPlaceByName() {
        Harness h;
        h.placeBox()->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's pick
        // would send it.
        emit h.placeBox()->activated(2);
        QCOMPARE(h.workspace->jobTreeEditor().places.selectedText(), "Market");
        // After Settings, the place is chosen again by its name, Market, not by its index.
        h.page->settingJobsClick();
        QCOMPARE(h.placeBox()->currentText(), QStringLiteral("Market"));
        // A load puts the first place back, and both sliders at 8.
        h.importance()->setValue(3);
        // A load resets the place to the first entry and both sliders to 8.
        h.page->loadJobTree();
        QCOMPARE(h.placeBox()->currentText(), QStringLiteral("Home"));
        QCOMPARE(h.importance()->value(), 8);
    }
};

QTEST_MAIN(JobTreePageTest)
#include "job_tree_page_test.moc"
