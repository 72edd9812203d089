// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/data_paths.h"
#include "core/shell/workspace.h"
#include "support/fixed_clock.h"
#include "support/main_form_harness.h"
#include "jobs/jobs_page_fixture.h"
#include "ui/review/qt_review_charts.h"
#include "ui/review/review_charts_module.h"
#include "ui/review/review_page.h"
#include "ui/shell/nav_bar.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace kelvaro;

namespace {

// The harness's clock is built with this time. Its day log holds one record from the day before
// and three from the clock's own day.
const LocalDateTime kNow{2024, 3, 5, 9, 30, 0};

// Tests that call this need the page to hold Qt charts; a dynamic_cast to a reference throws
// std::bad_cast for any other kind.
QtReviewCharts& charts(const ReviewPage& page) {
    return dynamic_cast<QtReviewCharts&>(*page.charts());
}

// A data folder of its own with a day log of yesterday and today and an archive.
struct PageHarness {
    // Members are built in declaration order. The folder exists before the workspace takes its
    // path, and the page comes last because it is given the workspace and the clock.
    QTemporaryDir dir;
    Workspace workspace{dir.path().toStdString()};
    FixedClock clock{kNow};
    ReviewPage page;

    // Resolves a data path through the workspace, so every file the tests write lands in the
    // temporary folder.
    QString path(const std::filesystem::path& file) const {
        return QString::fromStdString(workspace.pathOf(file).string());
    }

    // The chart maker defaults to the Qt one, and the failure tests pass another. The files are
    // written after the page is built, so each review reads them exactly as written here.
    explicit PageHarness(const ReviewChartsMaker& makeCharts = makeQtReviewCharts)
        : page(workspace, clock, makeCharts) {
        QDir(dir.path()).mkpath(QStringLiteral("dat/fortune"));
        // A record is a marker, a date and time, and a text; the counts below show '#' counted as
        // trivia and '@' as a job. The first line is from the day before the clock's day, and the
        // rest are from that day.
        testing::writeFile(path(dataPaths::done), "#2024-03-04/23:00:00/yesterday\r\n"
                                                  "#2024-03-05/08:00:00/one\r\n"
                                                  "@2024-03-05/08:10:00/two\r\n"
                                                  "#2024-03-05/08:20:00/three\r\n");
        // The archive starts with one older job.
        testing::writeFile(path(dataPaths::allDone), "@2024-03-01/10:00:00/old job\r\n");
        page.resize(737, 579);
    }
};

} // namespace

class ReviewPageTest final : public QObject {
    Q_OBJECT

private slots:
    // Each row gives trivia and job counts and the slices expected. With nothing done there is a
    // single red slice; otherwise a blue trivia slice comes first, even at zero, then a green job
    // slice. Shares get two decimals unless whole: 1 of 3 is 33.33 % and 2 of 3 is 66.67 %, while
    // 9 of 10 is 90 %.
    void chartShowsTheCountsAsSlices_data() {
        QTest::addColumn<int>("trivia");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<qreal>>("values");
        QTest::addColumn<QList<QColor>>("colors");
        const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 128, 0);
        QTest::newRow("nothing done is one red slice")
            << 0 << 0 << QStringList{QStringLiteral("Nothing is done 100 %")} << QList<qreal>{100}
            << QList<QColor>{red};
        QTest::newRow("jobs alone keep an empty trivia slice")
            << 0 << 8
            << QStringList{QStringLiteral("Finished 0 trivia events 0 %"),
                           QStringLiteral("Finished 8 jobs 100 %")}
            << QList<qreal>{0, 100} << QList<QColor>{blue, green};
        QTest::newRow("thirds have two decimals")
            << 1 << 2
            << QStringList{QStringLiteral("Finished 1 trivia events 33.33 %"),
                           QStringLiteral("Finished 2 jobs 66.67 %")}
            << QList<qreal>{100.0 / 3, 200.0 / 3} << QList<QColor>{blue, green};
        QTest::newRow("whole shares have no decimals")
            << 9 << 1
            << QStringList{QStringLiteral("Finished 9 trivia events 90 %"),
                           QStringLiteral("Finished 1 jobs 10 %")}
            << QList<qreal>{90, 10} << QList<QColor>{blue, green};
    }

    void chartShowsTheCountsAsSlices() {
        QFETCH(int, trivia);
        QFETCH(int, jobs);
        QFETCH(QStringList, labels);
        QFETCH(QList<qreal>, values);
        QFETCH(QList<QColor>, colors);
        // The C locale fixes the decimal point used in the percentage labels.
        QLocale::setDefault(QLocale::c());
        PageHarness h;
        // A chart drawn before must leave nothing behind.
        h.page.showReviewChart({5, 5});
        // Because 5 and 5 are drawn first, any slice left over from that chart would change the
        // count or the labels checked below.
        h.page.showReviewChart({std::size_t(trivia), std::size_t(jobs)});
        const QList<QPieSlice*> slices = charts(h.page).series()->slices();
        QCOMPARE(slices.size(), labels.size());
        for (qsizetype i = 0; i < slices.size(); ++i) {
            QCOMPARE(slices[i]->label(), labels[i]);
            // Thirds cannot be held exactly in floating point, so values are compared within 1e-9.
            QVERIFY(qAbs(slices[i]->value() - values[i]) < 1e-9);
            QCOMPARE(slices[i]->color(), colors[i]);
            QVERIFY(slices[i]->isLabelVisible());
        }
    }

    void chartIsAPlainTitledPie() {
        PageHarness h;
        h.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.page));
        // The chart view is found by its object name. It must be titled, have no axes, frame or
        // rubber band, not be interactive, and hold only the page's pie series.
        QChartView* view = h.page.findChild<QChartView*>(QStringLiteral("TodayReviewChart"));
        QVERIFY(view);
        QCOMPARE(view->chart()->title(), QStringLiteral("For a Better Future"));
        QVERIFY(view->chart()->axes().isEmpty());
        QCOMPARE(view->frameShape(), QFrame::NoFrame);
        QCOMPARE(view->rubberBand(), QChartView::NoRubberBand);
        QVERIFY(!view->isInteractive());
        QCOMPARE(view->chart()->series(), QList<QAbstractSeries*>{charts(h.page).series()});
        QCOMPARE(charts(h.page).series()->objectName(), QStringLiteral("TodayReviewSeries"));
        // The legend floats: it takes no room from the plot.
        QVERIFY(!view->chart()->legend()->isAttachedToChart());
        // The pointer is eight pixels long whatever the pie's size.
        h.page.showReviewChart({1, 1});
        // The radius is the smaller side of the plot area times the pie size, halved. For example,
        // a 400 by 300 area with pie size 0.7 gives 105, so the arm factor would have to be about
        // 8 / 105 = 0.076.
        const QRectF area = view->chart()->plotArea();
        const qreal radius =
            std::min(area.width(), area.height()) * charts(h.page).series()->pieSize() / 2;
        QVERIFY(radius > 0);
        QVERIFY(qAbs(charts(h.page).series()->slices().first()->labelArmLengthFactor() * radius -
                     8) < 0.01);
    }

    // The comment box must be read-only with blue text, and its top must be no higher than its
    // label's bottom.
    void commentsAreReadOnlyBlueBelowTheirLabel() {
        PageHarness h;
        auto* label = h.page.findChild<QLabel*>(QStringLiteral("LabelReviewComments"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Review:"));
        auto* box = h.page.findChild<QPlainTextEdit*>(QStringLiteral("TodayReviewComments"));
        QVERIFY(box);
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::blue));
        QVERIFY(label->geometry().bottom() <= box->geometry().top());
    }

    void todayClosesTheDayThenCountsAndComments() {
        PageHarness h;
        h.page.reviewToday();
        // Today counts only the clock's day: trivia one and three against job two give 2 of 3, so
        // the first slice is 66.67.
        QCOMPARE(charts(h.page).series()->slices().size(), 2);
        QCOMPARE(charts(h.page).series()->slices()[0]->value(), 200.0 / 3);
        // The comments are two remarks, each followed by a "---" line.
        QCOMPARE(
            h.page.comments(),
            (QStringList{QStringLiteral("A day in lack of achievement."), QStringLiteral("---"),
                         QStringLiteral("Time is properly divided."), QStringLiteral("---")}));
        // Closing the day appends the earlier day's record to the archive after the old job, with
        // CRLF line ends kept.
        QCOMPARE(testing::readFile(h.path(dataPaths::allDone)),
                 QByteArray("@2024-03-01/10:00:00/old job\r\n#2024-03-04/23:00:00/yesterday\r\n"));
    }

    void recentlyShowsThePastAndTheSaying() {
        PageHarness h;
        // The sayings file starts with a blank line and holds two sayings separated by a blank
        // line. The second is written as raw bytes and must come back as the text compared below.
        testing::writeFile(h.path(dataPaths::sayings), "\r\nLook before you leap.\r\n\r\n"
                                                       "\xe5\x8d\x83\xe9\x87\x8c\xe4\xb9\x8b\xe8"
                                                       "\xa1\x8c\r\n");
        // Recently counts the archive after the day's close, which holds the old job and the
        // earlier day's trivia, one of each. Only the start of each label is compared, so the
        // percentage is left out.
        h.page.reviewRecent();
        // Yesterday's trivia has joined the archive; today's records are not counted.
        QCOMPARE(charts(h.page).series()->slices()[0]->label().left(24),
                 QStringLiteral("Finished 1 trivia events"));
        QCOMPARE(charts(h.page).series()->slices()[1]->label().left(15),
                 QStringLiteral("Finished 1 jobs"));
        // 5 March 2024 is day 65; 65 mod 2 = 1.
        QCOMPARE(h.page.comments(), QStringList{QStringLiteral("千里之行")});
    }

    // Below the pie, the last eight weeks as stacked bars: the archive after the day's close
    // and today's log, each record in its Monday-to-Sunday week.
    void recentlyShowsTheLastEightWeeksBelowThePie() {
        PageHarness h;
        testing::writeFile(h.path(dataPaths::sayings), "\r\nLook before you leap.\r\n");
        // The page is shown so that the weeks view's visibility and geometry are real.
        h.page.show();
        h.page.reviewRecent();
        QVERIFY(charts(h.page).weeksView()->isVisible());
        // The weeks view must start no higher than the pie view's bottom.
        QVERIFY(charts(h.page).weeksView()->geometry().top() >=
                charts(h.page).chartView()->geometry().bottom());
        // There are two bar sets, trivia in blue and jobs in green, the same colors as the pie.
        const QList<QBarSet*> sets = charts(h.page).weeksSeries()->barSets();
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets[0]->label(), QStringLiteral("Trivia"));
        QCOMPARE(sets[0]->color(), QColor(0, 0, 255));
        QCOMPARE(sets[1]->label(), QStringLiteral("Jobs"));
        QCOMPARE(sets[1]->color(), QColor(0, 128, 0));
        QList<qreal> trivia;
        QList<qreal> jobs;
        for (int i = 0; i < 8; ++i) {
            trivia << sets[0]->at(i);
            jobs << sets[1]->at(i);
        }
        // Tuesday 5 March 2024: its week began on the 4th, the week before on 26 February.
        QCOMPARE(trivia, (QList<qreal>{0, 0, 0, 0, 0, 0, 0, 3}));
        QCOMPARE(jobs, (QList<qreal>{0, 0, 0, 0, 0, 0, 1, 1}));
        auto* weeks = qobject_cast<QBarCategoryAxis*>(
            charts(h.page).weeksView()->chart()->axes(Qt::Horizontal).first());
        QVERIFY(weeks);
        // Each category is the Monday of its week, written in the default locale. The first is
        // seven weeks, 49 days, before the last.
        QCOMPARE(weeks->categories().last(),
                 QLocale().toString(QDate(2024, 3, 4), QStringLiteral("d MMM")));
        QCOMPARE(weeks->categories().first(),
                 QLocale().toString(QDate(2024, 1, 15), QStringLiteral("d MMM")));

        // Today hides the weeks view again.
        h.page.reviewToday();
        QVERIFY(!charts(h.page).weeksView()->isVisible());
    }

    void aMissingSayingsFileLeavesTheCommentsButRedrawsTheChart() {
        PageHarness h;
        // Today sets the comments first. Recently then throws because there is no sayings file,
        // with a message starting "Cannot open file".
        h.page.reviewToday();
        const QStringList before = h.page.comments();
        bool thrown = false;
        try {
            h.page.reviewRecent();
        } catch (const std::exception& error) {
            thrown = QString::fromUtf8(error.what()).startsWith(QStringLiteral("Cannot open file"));
        }
        QVERIFY(thrown);
        // The comments from today stay, and the chart still shows counts.
        QCOMPARE(h.page.comments(), before);
        QCOMPARE(charts(h.page).series()->slices()[1]->label().left(15),
                 QStringLiteral("Finished 1 jobs"));
    }

    void aFailedCloseChangesNothing() {
        PageHarness h;
        h.page.reviewToday();
        const QString label = charts(h.page).series()->slices()[0]->label();
        // After a good review, the day log is replaced by a record with an unreadable date. The
        // close throws, and the first slice's label stays as it was.
        testing::writeFile(h.path(dataPaths::done), "#yesterday/08:00:00/unreadable\r\n");
        QVERIFY_THROWS_EXCEPTION(std::exception, h.page.reviewToday());
        QCOMPARE(charts(h.page).series()->slices()[0]->label(), label);
    }

    // The program's charts come from their module, which needs nothing of the program's.
    void theChartsComeFromTheirModule() {
        QWidget page;
        QString error;
        // reviewChartsFromModule gives a maker for the module in that folder. When the maker fails
        // it returns null and fills the error text, which becomes the failure message.
        const std::unique_ptr<ReviewCharts> made =
            reviewChartsFromModule(QStringLiteral(KELVARO_CHARTS_FOLDER))(&page, &error);
        QVERIFY2(made, qPrintable(error));
        QCOMPARE(made->pie()->parentWidget(), &page);
        // Each slice is given as a label, a value and a color. The module builds the named chart
        // view and its pie series from them, under the widget the maker was given.
        made->showPie({{QStringLiteral("Finished 3 trivia events"), 75, Qt::blue},
                       {QStringLiteral("Finished 1 jobs"), 25, Qt::green}});
        auto* view = page.findChild<QChartView*>(QStringLiteral("TodayReviewChart"));
        QVERIFY(view);
        auto* pie = qobject_cast<QPieSeries*>(view->chart()->series().value(0));
        QVERIFY(pie);
        QCOMPARE(pie->count(), 2);
        QCOMPARE(pie->slices()[1]->label(), QStringLiteral("Finished 1 jobs"));
    }

    // Without its charts (a module missing, or one that fails) the page says why where the
    // pie would be, and the reviews still count, close the day and comment.
    void withoutItsChartsThePageSaysWhyAndStillReviews_data() {
        // Each row gives a module folder, whether a throwing maker is used instead, and a text the
        // page's notice must contain: the module's name for a folder without it, the exception's
        // text for a failing maker, and a cut-short notice for a truncated module.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QString>("reason");
        QTest::newRow("module missing")
            << QStringLiteral("/nonexistent") << false << QStringLiteral("kelvaro-charts");
        QTest::newRow("maker fails") << QString() << true << QStringLiteral("out of pixmaps");
        // A module cut inside what is loaded of it: loading it would end the program with
        // SIGBUS.
        static QTemporaryDir cut;
        QFile whole(QStringLiteral(KELVARO_CHARTS_FOLDER "/kelvaro-charts.so"));
        QFile part(cut.filePath(QStringLiteral("kelvaro-charts.so")));
        // Only the first 3000 bytes of the real module are copied.
        if (whole.open(QIODevice::ReadOnly) && part.open(QIODevice::WriteOnly))
            part.write(whole.read(3000));
        QTest::newRow("module cut short") << cut.path() << false << QStringLiteral("is cut short");
    }
    void withoutItsChartsThePageSaysWhyAndStillReviews() {
        QFETCH(QString, folder);
        QFETCH(bool, throws);
        QFETCH(QString, reason);
        // This maker throws rather than returning null; the page must catch the exception and show
        // its text.
        const ReviewChartsMaker failing = [](QWidget*, QString*) -> std::unique_ptr<ReviewCharts> {
            throw std::runtime_error("out of pixmaps");
        };
        PageHarness h(throws ? failing : reviewChartsFromModule(folder));
        const QLabel* missing = h.page.chartsMissing();
        // Without charts, the page holds no chart object but a label whose text begins with a
        // fixed phrase and contains the reason.
        QVERIFY(!h.page.charts());
        QVERIFY(missing);
        QVERIFY2(missing->text().startsWith(QStringLiteral("The charts cannot be shown: ")) &&
                     missing->text().contains(reason),
                 qPrintable(missing->text()));
        testing::writeFile(h.path(dataPaths::sayings), "\r\nLook before you leap.\r\n");
        h.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.page));
        QVERIFY(missing->isVisible());
        // Today still counts, comments and moves the earlier day's record into the archive.
        h.page.reviewToday();
        QCOMPARE(h.page.comments().value(0), QStringLiteral("A day in lack of achievement."));
        QCOMPARE(testing::readFile(h.path(dataPaths::allDone)),
                 QByteArray("@2024-03-01/10:00:00/old job\r\n#2024-03-04/23:00:00/yesterday\r\n"));
        // With a single saying in the file, the recent review shows that saying.
        h.page.reviewRecent();
        QCOMPARE(h.page.comments(), QStringList{QStringLiteral("Look before you leap.")});
    }

    void startupReviewsTodayAndTheNavigationSwitchesReviews() {
        // A fresh home gets its own data files: a day log, an empty archive, one saying and a jobs
        // file with one finished job.
        testing::FreshHome home(testing::FreshHome::Start::Again);
        QVERIFY(home.isReady());
        QVERIFY(testing::writeFile(QStringLiteral("dat/done.lst"),
                                   "@2026-12-12/20:00:00/yesterday's job\r\n"
                                   "#2026-12-13/08:00:00/today's trivia\r\n"));
        QVERIFY(testing::writeFile(QStringLiteral("dat/alldone.lst"), ""));
        QDir().mkpath(QStringLiteral("dat/fortune"));
        QVERIFY(testing::writeFile(QStringLiteral("dat/fortune/ypj"), "\r\nA saying.\r\n"));
        // A job ticked off in the last run is logged by the start before today is counted.
        QVERIFY(testing::writeFile(QStringLiteral("dat/JOBS.xml"),
                                   testing::jobsFile(testing::job("Filed", "done=\"True\""))));
        // The main form is created as at start, and its start must report no errors.
        testing::MainFormHarness h;
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join(u'|')));
        ReviewPage* page = h.reviewPage();
        QCOMPARE(h.form->page(QStringLiteral("TodayReviewGroupBox")), page);
        // Today shows one trivia record and one job, the job ticked off in the jobs file. The
        // earlier job from the day log has moved into the archive, which was empty.
        QCOMPARE(charts(*page).series()->slices()[0]->label().left(24),
                 QStringLiteral("Finished 1 trivia events"));
        QCOMPARE(charts(*page).series()->slices()[1]->label().left(15),
                 QStringLiteral("Finished 1 jobs"));
        QCOMPARE(testing::readFile(QStringLiteral("dat/alldone.lst")),
                 QByteArray("@2026-12-12/20:00:00/yesterday's job\r\n"));

        // Clicking a navigation item switches the same page to the recent review, with its own
        // title and the one saying.
        h.navBar()->itemClicked(QStringLiteral("PastReview"));
        QCOMPARE(page->title(), QStringLiteral("Recently"));
        QCOMPARE(charts(*page).series()->slices()[1]->label().left(15),
                 QStringLiteral("Finished 1 jobs"));
        QCOMPARE(page->comments(), QStringList{QStringLiteral("A saying.")});

        // Going back to today restores the title and today's first remark, still without errors.
        h.navBar()->itemClicked(QStringLiteral("TodayReview"));
        QCOMPARE(page->title(), QStringLiteral("Today"));
        QCOMPARE(page->comments().first(), QStringLiteral("A day in lack of achievement."));
        QVERIFY(h.messages.errors.isEmpty());

        // A picture of the page for a person to look at; nothing depends on it.
        h.form->show();
        // The picture is saved only when the window is exposed, so a run that cannot show it skips
        // the picture.
        if (QTest::qWaitForWindowExposed(h.form.get()))
            page->grab().save(QDir::temp().filePath(QStringLiteral("kelvaro-today-review.png")));
    }
};

QTEST_MAIN(ReviewPageTest)
#include "review_page_test.moc"
