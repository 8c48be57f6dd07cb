// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/Failures.h"
#include "support/Modal.h"
#include "support/QtPrint.h"
#include "support/Ui.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Buttons.h"
#include "toolkit/Edit.h"
#include "toolkit/Form.h"
#include "toolkit/Label.h"
#include "toolkit/Resources.h"

#include <QFile>
#include <QImageReader>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A window whose handlers fail on demand and count their runs.
class ProbeForm : public TForm
{
public:
    // Both counters go up on entry, before the failure check, so a run that throws is still
    // counted.
    int shows = 0;
    int closes = 0;
    bool failShow = false;
    bool failClose = false;
    // Starts as true so that a test expecting false also proves the handler ran.
    bool visibleDuringShowHandler = true;

protected:
    void FormShow() override
    {
        ++shows;
        visibleDuringShowHandler = isVisible();
        if (failShow)
            throw Exception(QStringLiteral("show failed"));
    }
    void FormClose() override
    {
        ++closes;
        if (failClose)
            throw EInOutError(runtime::IoCode::FileNotOpen);
    }
};

} // namespace

TEST(Label, SizesItselfToTextAndFontAndShowsAccelerators)
{
    QWidget parent;
    TLabel label(&parent);
    label.move(5, 5);
    // Measured from the label's starting font, so it gives the right sizes only until setFont is
    // called below.
    const QFontMetrics fm(label.font());
    EXPECT_EQ(label.size(), fm.size(Qt::TextSingleLine, QStringLiteral(" "))) << "empty: one space wide";
    label.setText(QStringLiteral("Вопрос №: 12"));
    EXPECT_EQ(label.width(), fm.size(Qt::TextSingleLine, QStringLiteral("Вопрос №: 12")).width());
    EXPECT_EQ(label.pos(), QPoint(5, 5));
    const int narrow = label.height();
    label.setFont(toolkit::pixelFont(QStringLiteral("Baltica"), 27));
    EXPECT_GT(label.height(), narrow);
    label.setFont(QFont());
    // A single & marks the accelerator and && stands for one literal &, so the six characters set
    // here are drawn as the four of "AB&C" and the width must match those.
    label.setText(QStringLiteral("A&B&&C"));
    EXPECT_EQ(label.width(), label.fontMetrics().size(Qt::TextSingleLine, QStringLiteral("AB&C")).width());
}

TEST(Label, FillsItsExtentWithItsOwnColour)
{
    QWidget parent;
    parent.resize(300, 60);
    TLabel label(&parent);
    label.move(10, 10);
    label.setFont(toolkit::pixelFont(QStringLiteral("Baltica"), 20, true));
    label.setText(QStringLiteral(" Правильно "));
    label.setColor(clGreen);
    label.setFontColor(clAqua);
    const QImage img = parent.grab().toImage();
    EXPECT_EQ(img.pixelColor(10, 10), clGreen);
    // The last pixel inside is start plus size minus 1: a label 100 wide at x 10 covers 10 to 109,
    // and 110 already belongs to the parent.
    EXPECT_EQ(img.pixelColor(10 + label.width() - 1, 10 + label.height() - 1), clGreen);
    EXPECT_NE(img.pixelColor(10 + label.width(), 10), clGreen) << "not one pixel further";
    bool aqua = false;
    // Looks for one pixel of the pure text colour; antialiased edges are blends and would not
    // compare equal. The flag in both conditions ends both loops at the first hit.
    for (int x = 0; x < label.width() && !aqua; ++x)
        for (int y = 0; y < label.height() && !aqua; ++y)
            aqua = img.pixelColor(10 + x, 10 + y) == clAqua;
    EXPECT_TRUE(aqua);
}

TEST(Button, EnterAndSpacePressTheFocusedButtonArrowsMoveTheFocus)
{
    TForm form;
    TButton a(&form), b(&form);
    a.setText(QStringLiteral("a"));
    b.move(0, 40);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QSignalSpy clicksA(&a, &QPushButton::clicked);
    a.setFocus();
    QTest::keyClick(&a, Qt::Key_Return);
    QTest::keyClick(&a, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&a, Qt::Key_Space);
    QTest::keyClick(&a, Qt::Key_Return, Qt::ShiftModifier);
    // Four keys were sent and three count: Return, keypad Enter and Space press, Return with Shift
    // does not.
    EXPECT_EQ(clicksA.count(), 3);
    QTest::keyClick(&a, Qt::Key_Right);
    EXPECT_TRUE(b.hasFocus());
    QTest::keyClick(&b, Qt::Key_Down);
    EXPECT_TRUE(a.hasFocus()) << "wraps around";
    QTest::keyClick(&a, Qt::Key_Up);
    EXPECT_TRUE(b.hasFocus());
}

TEST(BitBtn, GlyphTransparencyAndLayout)
{
    // Two 16 by 16 pictures side by side, the enabled one left and the disabled one right. The
    // pixel at x 21 is therefore x 5 of the second picture, since 21 - 16 = 5.
    QImage sheet(32, 16, QImage::Format_RGB32);
    sheet.fill(QColor(128, 128, 0));
    sheet.setPixelColor(5, 5, Qt::red);
    sheet.setPixelColor(21, 5, Qt::gray);
    TBitBtn button;
    button.resize(223, 129);
    button.setText(QStringLiteral("Опрос"));
    button.setGlyph(sheet);
    const QImage normal = button.glyph(true).toImage();
    EXPECT_EQ(normal.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0) << "the bottom-left colour is transparent";
    EXPECT_EQ(normal.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(button.glyph(false).toImage().pixelColor(5, 5), QColor(Qt::gray));

    // Centred together, 4 pixels apart.
    const QRect g = button.glyphRect(), t = button.captionRect();
    // QRect's right() is the last column inside, so the free columns between are left - right - 1.
    // A glyph ending at 90 with a caption starting at 95 leaves 91 to 94, which is 4.
    EXPECT_EQ(t.left() - g.right() - 1, 4);
    // Free space on the left against free space on the right; one pixel of difference is allowed
    // for halving an odd remainder.
    EXPECT_LE(std::abs(g.left() - (button.width() - 1 - t.right())), 1);
    EXPECT_LE(std::abs(g.center().y() - button.height() / 2), 1);

    // With a margin: the glyph 2 pixels in, the caption centred in the rest.
    button.setMargin(2);
    button.setSpacing(-1);
    EXPECT_EQ(button.glyphRect().left(), 2);
    const int roomLeft = button.glyphRect().right() + 1;
    EXPECT_LE(std::abs((button.captionRect().left() - roomLeft) -
                       (button.width() - 1 - button.captionRect().right())),
              1);
}

TEST(Edit, MaskCharacterShowsForEveryCharacterTyped)
{
    TEdit edit;
    edit.setPasswordChar(u'#');
    QTest::keyClicks(&edit, QStringLiteral("Ab 1"));
    EXPECT_EQ(edit.text(), QStringLiteral("Ab 1"));
    EXPECT_EQ(edit.displayText(), QStringLiteral("####"));
}

TEST(FormShow, FailingShowHandlerShowsTheBoxFirstThenTheWindowCentred)
{
    ProbeForm form;
    form.resize(200, 100);
    form.failShow = true;
    // Must exist before showForm, because the box comes up inside that call.
    BoxCatcher catcher;
    form.showForm();
    ASSERT_EQ(catcher.count(), 1);
    EXPECT_EQ(catcher.lastText(), QStringLiteral("show failed."));
    EXPECT_FALSE(form.visibleDuringShowHandler) << "the handler runs before the window is displayed";
    EXPECT_TRUE(form.isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centring goes by the frame, title bar included, and by the full screen: a frame 200 wide on
    // a screen 800 wide starts at x 300.
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint((screen.width() - form.frameGeometry().width()) / 2,
                                                     (screen.height() - form.frameGeometry().height()) / 2));
}

TEST(FormShow, VisibleWindowIsOnlyBroughtToTheFrontHiddenOneReturnsWhereItWas)
{
    ProbeForm form;
    form.resize(200, 100);
    form.showForm();
    form.showForm();
    EXPECT_EQ(form.shows, 1) << "no show handler for a visible window";
    // A place and size that differ from the centred ones, so the second showing can tell
    // remembered from recomputed.
    form.move(17, 23);
    form.resize(250, 120);
    ASSERT_TRUE(closeByUser(&form));
    EXPECT_EQ(form.closes, 1);
    EXPECT_FALSE(form.isVisible());
    form.showForm();
    EXPECT_EQ(form.shows, 2);
    EXPECT_EQ(form.pos(), QPoint(17, 23)) << "not centred again";
    EXPECT_EQ(form.size(), QSize(250, 120));
}

TEST(FormClose, FailingCloseHandlerKeepsTheWindowOpenEveryTime)
{
    ProbeForm form;
    form.showForm();
    form.failClose = true;
    BoxCatcher catcher;
    form.close();
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.closes, 2);
    ASSERT_EQ(catcher.count(), 2);
    EXPECT_EQ(catcher.lastText(), QStringLiteral("I/O error 103."));
    // The two refusals leave nothing stuck: as soon as the handler succeeds, the same close()
    // hides the window.
    form.failClose = false;
    form.close();
    EXPECT_FALSE(form.isVisible());
}

TEST(FormClose, ByAHandlerTheFailureTravelsToTheCaller)
{
    ProbeForm form;
    form.showForm();
    form.failClose = true;
    // Unlike close(), which ends a failure in the box, closeForm() passes it on to the calling
    // code; the window stays open either way.
    EXPECT_THROW(form.closeForm(), EInOutError);
    EXPECT_TRUE(form.isVisible());
}

// The resources' bitmaps and the icon, decoded without Qt's reader, look as Qt's reader shows
// them: every pixel, and the icon's transparent ones; a cut or foreign file gives nothing.
TEST(Bitmaps, DecodeAsQtsReaderDoes)
{
    const char* const files[] = {"question.bmp", "keyboard.bmp",    "ok.bmp",
                                 "cancel.bmp",   "question@2x.bmp", "keyboard@2x.bmp",
                                 "ok@2x.bmp",    "cancel@2x.bmp",   "icon.ico"};
    for (const char* name : files) {
        const QString path = QStringLiteral(":/pictures/") + QString::fromLatin1(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        const bool icon = path.endsWith(u".ico");
        const QImage ours = icon ? toolkit::decodeIco(bytes) : toolkit::decodeBmp(bytes);
        const QImage qts = QImageReader(path).read();
        ASSERT_FALSE(qts.isNull()) << name;
        // A fatal check, since the pixel loops below index both images by the size of the first.
        ASSERT_EQ(ours.size(), qts.size()) << name;
        if (!icon) {
            EXPECT_EQ(ours.format(), QImage::Format_Indexed8) << name;
        }
        const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
        const QImage b = qts.convertToFormat(QImage::Format_ARGB32);
        int differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                // Alpha must match everywhere, colour only where something is visible: 0x00000000
                // and 0x00FFFFFF count as equal, 0xFF000000 and 0xFFFFFFFF do not.
                if (qAlpha(p) != qAlpha(q) || (qAlpha(p) != 0 && p != q))
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << name;
        EXPECT_TRUE(toolkit::decodeBmp(bytes.left(bytes.size() - 1)).isNull()) << name << " cut short";
        // Thirty bytes cover an icon's 6-byte header and one 16-byte directory entry, 22 in all,
        // but not the picture it points to.
        EXPECT_TRUE(toolkit::decodeIco(bytes.left(30)).isNull()) << name << " cut short";
    }
    // 106 bytes, more than the 54 of the usual BMP headers, so the input is long enough to hold
    // them and it is the signature that is foreign.
    EXPECT_TRUE(toolkit::decodeBmp(QByteArray("GIF89a") + QByteArray(100, '\0')).isNull());
    EXPECT_TRUE(toolkit::decodeIco(QByteArray(100, '\0')).isNull());
}
