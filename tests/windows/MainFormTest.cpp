// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/Failures.h"
#include "support/Modal.h"
#include "support/Program.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/Ui.h"
#include "toolkit/Jpeg.h"

#include <QFile>
#include <QPainter>
#include <cmath>

using MainWindow = ProgramTest;

// No showForm() comes before these checks, so each size, text and flag has to be right on a form
// that has never been shown.
TEST_F(MainWindow, StartsAsTheLayoutSays)
{
    EXPECT_EQ(MainForm->objectName(), QStringLiteral("MainForm"));
    EXPECT_EQ(MainForm->property("text").toString(), QStringLiteral("Test program VELT \"Solvanto\""));
    EXPECT_EQ(MainForm->size(), QSize(573, 214));
    // Equal limits are what stop the user from dragging the border; the size check above would
    // pass on a resizable window too.
    EXPECT_EQ(MainForm->minimumSize(), MainForm->maximumSize()) << "fixed size";
    EXPECT_FALSE(MainForm->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(MainForm->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(MainForm->windowIcon().isNull());
    EXPECT_EQ(textOf(MainForm, "BitBtn1"), QStringLiteral("Опрос"));
    EXPECT_EQ(textOf(MainForm, "BitBtn2"), QStringLiteral("Подготовка данных"));
    EXPECT_EQ(control(MainForm, "BitBtn1")->geometry(), QRect(0, 0, 223, 129));
    EXPECT_EQ(control(MainForm, "BitBtn2")->geometry(), QRect(350, 0, 223, 129));
    // The picture spans x from 224 to 352, so it shares three columns, 350 to 352, with the second
    // button; the layout is not a set of boxes that merely touch.
    EXPECT_EQ(control(MainForm, "Image1")->geometry(), QRect(224, 0, 129, 129));
    EXPECT_EQ(control(MainForm, "Logotip")->geometry(), QRect(0, 128, 569, 81));
    EXPECT_EQ(control(MainForm, "BitBtn1")->font().pixelSize(), 17);
    for (TForm* w : std::initializer_list<TForm*>{MainForm, DataForm, AnsForm, PassDlg})
        EXPECT_FALSE(w->isVisible()) << "created hidden";
}

TEST_F(MainWindow, PicturesAreDecodedFromTheResources)
{
    const QImage banner = control<TImage>(MainForm, "Logotip")->picture();
    const QImage emblem = control<TImage>(MainForm, "Image1")->picture();
    EXPECT_EQ(banner.size(), QSize(640, 110));
    EXPECT_TRUE(banner.isGrayscale());
    EXPECT_EQ(emblem.size(), QSize(300, 301));
    // The banner is stretched over its whole box: its white shows at both far corners.
    MainForm->showForm();
    // The box runs from x 0 to 568 and from y 128 to 208, which puts this point three pixels
    // inside its bottom right corner. The 640 by 110 picture has to be shrunk to reach it with its
    // own edge; drawn unscaled it would be cropped there.
    EXPECT_GT(colourAt(MainForm, QPoint(565, 205)).lightness(), 200);
    EXPECT_GT(colourAt(MainForm, QPoint(226, 200)).lightness(), 200);
}

// JPEG is lossy, and two decoders may round or upsample differently, so equality to the last pixel
// holds only while decodeJpeg() does the same arithmetic as Qt's reader. A near match counts as a
// failure.
TEST(Jpeg, PicturesDecodeAndStretchToThePixelsOfQtsOwnReader)
{
    for (const QString& path :
         {QStringLiteral(":/pictures/banner.jpg"), QStringLiteral(":/pictures/emblem.jpg"),
          QStringLiteral(":/pictures/banner@2x.jpg"), QStringLiteral(":/pictures/emblem@2x.jpg")}) {
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QImage ours = toolkit::decodeJpeg(bytes);
        // Without its JPEG plugin Qt returns a null image, and the check below stops the test
        // there rather than blame our decoder.
        const QImage qts = QImage::fromData(bytes, "JPEG");
        ASSERT_FALSE(qts.isNull()) << "Qt's JPEG reader (libqt6gui6) is needed";
        // QImage compares the format as well as the pixels, so Qt's image is first brought to the
        // format decodeJpeg() chose.
        EXPECT_EQ(ours, qts.convertToFormat(ours.format()));
        // Stretched as the window stretches it, from either form.
        const auto stretched = [](const QImage& source) {
            // A new QImage holds undefined pixels, so the picture is drawn over its whole
            // rectangle. The odd size scales the axes differently: a 640 by 110 banner shrinks to
            // about 0.64 of its width and grows to about 1.43 of its height.
            QImage out(QSize(411, 157), QImage::Format_RGB32);
            QPainter p(&out);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(QPoint(), out.size()), source);
            return out;
        };
        EXPECT_EQ(stretched(ours),
                  stretched(qts.convertToFormat(ours.isGrayscale() ? QImage::Format_Grayscale8
                                                                   : QImage::Format_RGB888)));
    }
}

// The half file still begins as a JPEG, so its error has to come from data that runs out; the
// plain text fails at the very start. Returning a partly filled image would break the first
// expectation.
TEST(Jpeg, DamagedPictureIsRefused)
{
    QFile f(QStringLiteral(":/pictures/banner.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    EXPECT_THROW(toolkit::decodeJpeg(whole.left(whole.size() / 2)), Exception);
    EXPECT_THROW(toolkit::decodeJpeg(QByteArray("not a picture")), Exception);
}

// Both %1 marks take the size, so 48 reads from the 48x48 folder. A file that cannot be read gives
// a null image of size 0 by 0, which is why callers assert the size before they touch pixels.
// ARGB32 keeps colours unmultiplied by alpha, so channels compare directly.
static QImage desktopIcon(int size)
{
    return QImage(QStringLiteral(QUIZ_SOURCE_DIR "/resources/icons/%1x%1/org.velt.Quiz.png").arg(size))
        .convertToFormat(QImage::Format_ARGB32);
}

TEST(ProgramIcon, TheWindowsShowTheDesktopsDrawing)
{
    const QImage menu = desktopIcon(32);
    ASSERT_EQ(menu.size(), QSize(32, 32));
    // The ratio of 1.0 asks for 32 real pixels whatever the screen's scale. QIcon may hand back a
    // smaller pixmap than asked, hence the size check that follows.
    const QImage window =
        toolkit::programIcon().pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(window.size(), QSize(32, 32));
    int otherShape = 0, opaque = 0;
    double difference = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QColor a = menu.pixelColor(x, y), b = window.pixelColor(x, y);
            // Alpha 128 splits drawn from empty. A pixel drawn in just one image counts against
            // the outline, one drawn in both goes into the colour comparison, and one empty in
            // both is left out.
            if ((a.alpha() >= 128) != (b.alpha() >= 128)) {
                ++otherShape;
            } else if (a.alpha() >= 128) {
                ++opaque;
                difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                              std::abs(a.blue() - b.blue());
            }
        }
    EXPECT_LE(otherShape, 4) << "the same outline";
    // This also keeps the division below away from zero, and keeps two nearly blank icons from
    // passing as alike.
    ASSERT_GT(opaque, 600);
    // The mean is per pixel and per channel: with 700 opaque pixels the summed difference has to
    // stay under 700 * 3 * 12 = 25200.
    EXPECT_LT(difference / opaque / 3, 12) << "and the same colours, as far as 16 of them go";
}

TEST(ProgramIcon, NothingStandsOutOfThePlate)
{
    // The plate: a square from 4 to 60 of 64 units, corners of radius 10 with an outline one unit
    // wide inside them. The white stone keeps within the outline at every size.
    for (int n : {48, 64, 128, 256}) {
        SCOPED_TRACE(n);
        const QImage icon = desktopIcon(n);
        ASSERT_EQ(icon.size(), QSize(n, n));
        const double unit = n / 64.0;
        int outside = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel centres are turned into the drawing's 64 units, so one set of numbers
                // serves every size: at 48 pixels a unit is 0.75 pixel, at 256 it is 4.
                const double u = (x + 0.5) / unit, v = (y + 0.5) / unit;
                // Clamping to 14..50 finds the nearest point of the inner square whose corners are
                // the centres of the rounded ones; 9 is the radius 10 less the outline. At v = 32,
                // u = 58.5 gives 8.5 - 9 = -0.5, inside, and u = 59.5 gives 0.5, outside. At the
                // corner u = v = 57 is already outside, as hypot(7, 7) is 9.9.
                const double beyond =
                    std::hypot(u - std::clamp(u, 14.0, 50.0), v - std::clamp(v, 14.0, 50.0)) - 9;
                const QColor c = icon.pixelColor(x, y);
                outside += beyond > 0 && c.alpha() > 128 && (c.red() + c.green() + c.blue()) / 3 > 170;
            }
        EXPECT_EQ(outside, 0) << "light pixels outside the plate's outline";
    }
}

TEST_F(MainWindow, KeyboardCyclesBetweenTheButtonsAndPressesTheFocusedOne)
{
    // The Return at the end shows the quiz, which puts up an error box when its file is missing.
    writeQuestions({});
    MainForm->showForm();
    // hasFocus() is true only in the active window, so the focus checks mean nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    auto* b1 = control(MainForm, "BitBtn1");
    auto* b2 = control(MainForm, "BitBtn2");
    for (Qt::Key k : {Qt::Key_Tab, Qt::Key_Right, Qt::Key_Down}) {
        SCOPED_TRACE(k);
        b1->setFocus();
        QTest::keyClick(b1, k);
        EXPECT_TRUE(b2->hasFocus());
    }
    b1->setFocus();
    QTest::keyClick(b1, Qt::Key_Tab);
    EXPECT_TRUE(b2->hasFocus());
    QTest::keyClick(b2, Qt::Key_Tab);
    EXPECT_TRUE(b1->hasFocus()) << "wraps around";
    // With two buttons a step back lands on the same one as a step forward, so Backtab from the
    // first has to wrap as well.
    QTest::keyClick(b1, Qt::Key_Backtab);
    EXPECT_TRUE(b2->hasFocus());
    QTest::keyClick(b2, Qt::Key_Left);
    EXPECT_TRUE(b1->hasFocus());
    QTest::keyClick(b1, Qt::Key_Escape);
    EXPECT_FALSE(AnsForm->isVisible());
    QTest::keyClick(b1, Qt::Key_Return);
    EXPECT_TRUE(AnsForm->isVisible());
}

// The focus mark: a dark frame just inside the button's edge, at mid-height of its left side.
static bool focusFrameShows(QWidget* button)
{
    // Two pixels in lies past the outer edge yet short of the caption, so a dark pixel there can
    // be put down to the frame.
    return colourAt(button, QPoint(2, button->height() / 2)).lightness() < 80;
}

TEST_F(MainWindow, TheFocusedButtonShowsAFrameFromTheFirstShowingOn)
{
    writeQuestions(numberedQuestions(1));
    MainForm->showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    auto* opros = control(MainForm, "BitBtn1");
    auto* data = control(MainForm, "BitBtn2");
    ASSERT_TRUE(opros->hasFocus());
    EXPECT_TRUE(focusFrameShows(opros)) << "before any Tab";
    EXPECT_FALSE(focusFrameShows(data));
    QTest::keyClick(opros, Qt::Key_Tab);
    EXPECT_FALSE(focusFrameShows(opros));
    EXPECT_TRUE(focusFrameShows(data));

    AnsForm->showForm();
    AnsForm->activateWindow(); // the offscreen platform leaves the main window active
    // Activation arrives through the event loop, and until then the button neither has focus nor
    // draws its frame.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == AnsForm; }));
    auto* question = control(AnsForm, "Button1");
    ASSERT_TRUE(question->hasFocus());
    EXPECT_TRUE(focusFrameShows(question)) << "\"Вопрос\" at its first showing";
}

TEST_F(MainWindow, OprosShowsTheQuizAndAgainOnlyBringsItToTheFront)
{
    writeQuestions(numberedQuestions(2));
    click(MainForm, "BitBtn1");
    ASSERT_TRUE(AnsForm->isVisible());
    click(AnsForm, "Button1");
    EXPECT_EQ(textOf(AnsForm, "Label11"), QStringLiteral("Вопрос №: 1"));
    click(MainForm, "BitBtn1"); // a double click is two presses
    EXPECT_EQ(textOf(AnsForm, "Label11"), QStringLiteral("Вопрос №: 1")) << "no show handler ran";
}

TEST_F(MainWindow, ClosingItEndsTheProgramWithoutOtherCloseHandlers)
{
    // The quiz window's close would fail (its file is missing), yet no box comes up.
    BoxCatcher catcher;
    // No questions were written, so showing the quiz fails once here; that box is the count which
    // must not grow later.
    click(MainForm, "BitBtn1");
    ASSERT_EQ(catcher.count(), 1);
    MainForm->showForm();
    // The close ends the running event loop with 0, as it ends the program.
    QTimer::singleShot(0, [] { MainForm->close(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(MainForm->isVisible());
    // The quiz still being visible also shows that the loop was ended by the main window's close,
    // not by the last window going away.
    EXPECT_TRUE(AnsForm->isVisible()) << "its close handler did not run";
    EXPECT_EQ(catcher.count(), 1);
}
