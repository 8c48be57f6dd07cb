// SPDX-License-Identifier: GPL-3.0-or-later
// What a pupil sees of the windows on the screen: every letter of a question whole, every control
// inside its window, and the pictures drawn for the screen's pixel density. ctest runs the
// Screen tests a second time at twice the density (QT_SCALE_FACTOR=2).

#include "support/Program.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/Ui.h"
#include "toolkit/Buttons.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/Jpeg.h"
#include "toolkit/Label.h"
#include "toolkit/Resources.h"

#include <QPainter>

namespace {

// The density this run was started for.
qreal expectedRatio()
{
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

QImage grabbed(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The label drawn by itself on its window's background: nothing of any other control in it.
QImage alone(TLabel* label, const QColor& background)
{
    const qreal ratio = label->devicePixelRatioF();
    QImage image((QSizeF(label->size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.setDevicePixelRatio(1);
    return image;
}

std::string described(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

bool hasInk(const QImage& image, int row, const QColor& background)
{
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, row) != background)
            return true;
    }
    return false;
}

using Screen = ProgramTest;

} // namespace

TEST_F(Screen, EveryLetterOfEveryQuestionLineIsWhole)
{
    const QStringList lines = {
        QStringLiteral("уруру, дрзфщ уруру, дрзфщ"), QStringLiteral("дрзфщ, уруру; друг, рыцарь"),
        QStringLiteral("уруру, дрзфщ — фуфайка, дуршлаг"), QStringLiteral("щуку, груздь, рупор")};
    writeQuestions(
        bytesOf(question(lines, {QStringLiteral("уруру, дрзфщ"), QStringLiteral("дрзфщ, уруру")}, 1)));
    AnsForm->showForm();
    click(AnsForm, "Button1");
    ASSERT_EQ(textOf(AnsForm, "Label1"), lines[0]);
    const qreal ratio = AnsForm->devicePixelRatioF();
    ASSERT_EQ(ratio, expectedRatio());

    const QColor background = AnsForm->palette().color(QPalette::Window);
    const QImage window = grabbed(AnsForm);
    const char* names[] = {"Label1", "Label2", "Label3", "Label4"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        auto* label = control<TLabel>(AnsForm, names[i]);
        const QImage own = alone(label, background);
        const QPoint origin = (QPointF(label->pos()) * ratio).toPoint();
        if (i < 3) {
            // The layout puts the next line over this one's last rows: its descenders are there.
            const int next = static_cast<int>((control(AnsForm, names[i + 1])->y() - label->y()) * ratio);
            ASSERT_LT(next, own.height());
            bool inkUnderNext = false;
            for (int row = next; row < own.height(); ++row)
                inkUnderNext = inkUnderNext || hasInk(own, row, background);
            ASSERT_TRUE(inkUnderNext) << "the descenders reach under the next line";
        }
        for (int row = 0; row < own.height(); ++row) {
            for (int x = 0; x < own.width(); ++x) {
                if (own.pixelColor(x, row) == background)
                    continue;
                ASSERT_EQ(window.pixelColor(origin + QPoint(x, row)), own.pixelColor(x, row))
                    << "ink of row " << row << " painted over at x " << x;
            }
        }
    }
}

TEST_F(Screen, EveryControlLiesWhollyInsideItsWindow)
{
    writeQuestions(numberedQuestions(1));
    // No frame, this desktop's thin one (openbox) and a thick one with a tall title bar.
    const QMargins frames[] = {QMargins(), QMargins(1, 20, 1, 5), QMargins(4, 30, 4, 4)};
    for (TForm* w : std::initializer_list<TForm*>{MainForm, DataForm, AnsForm, PassDlg}) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->showForm();
        for (const QMargins& frame : frames) {
            const QRect client(QPoint(), w->clientSizeFor(frame));
            for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!c->isVisible())
                    continue;
                EXPECT_TRUE(client.contains(c->geometry()))
                    << c->objectName().toStdString() << " " << described(c->geometry()) << " outside "
                    << described(client) << " under a title bar of " << frame.top();
            }
        }
        for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(!c->isVisible() || w->rect().contains(c->geometry()))
                << c->objectName().toStdString();
    }
    // The quiz window keeps the layout's outer size where its frame leaves room enough.
    EXPECT_EQ(AnsForm->clientSizeFor(QMargins()), QSize(435, 338));
    EXPECT_EQ(AnsForm->clientSizeFor(QMargins(1, 20, 1, 5)).width(), 433);
    // Below the last totals line its descenders keep a few pixels clear of the frame.
    const QRect lastLine = control(AnsForm, "Label12")->geometry();
    for (const QMargins& frame : frames)
        EXPECT_GE(AnsForm->clientSizeFor(frame).height() - 1 - lastLine.bottom(), 3) << frame.top();
}

TEST_F(Screen, GlyphsAndPicturesAreDrawnForTheScreensDensity)
{
    auto* button = control<TBitBtn>(MainForm, "BitBtn1");
    MainForm->showForm();
    const qreal ratio = button->devicePixelRatioF();
    ASSERT_EQ(ratio, expectedRatio());
    // The drawing for this density, pixel for pixel where it is not transparent.
    const QString path = ratio > 1 ? toolkit::doubleDensityPath(QStringLiteral(":/pictures/question.bmp"))
                                   : QStringLiteral(":/pictures/question.bmp");
    const QImage glyph = glyphImage(toolkit::readResource(path), 0).toImage();
    ASSERT_EQ(glyph.size(), QSize(16, 16) * ratio);
    const QImage shown = grabbed(button);
    const QPoint at = button->glyphRect().topLeft() * ratio;
    int compared = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            if (qAlpha(glyph.pixel(x, y)) == 0)
                continue;
            ASSERT_EQ(shown.pixelColor(at + QPoint(x, y)), glyph.pixelColor(x, y)) << x << "," << y;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);

    // The emblem: its drawing for this density stretched over the box.
    auto* emblem = control<TImage>(MainForm, "Image1");
    const QString picture = ratio > 1 ? toolkit::doubleDensityPath(QStringLiteral(":/pictures/emblem.jpg"))
                                      : QStringLiteral(":/pictures/emblem.jpg");
    QImage expected((QSizeF(emblem->size()) * ratio).toSize(), QImage::Format_RGB32);
    QPainter p(&expected);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(), expected.size()), toolkit::loadJpegResource(picture));
    p.end();
    EXPECT_EQ(grabbed(emblem), expected);
}
