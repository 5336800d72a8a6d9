// glimmet_kit_preview [output folder]: writes PNG sheets of the kit, rendered offscreen at twice the size.
#include "kit/Animator.h"
#include "kit/GlassActionButton.h"
#include "kit/GlassIconButton.h"
#include "kit/GlassIconMenu.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetGlyph.h"
#include "kit/GlimmetGlyphShape.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitFont.h"
#include "kit/Keycap.h"
#include "kit/MicrophoneOutline.h"
#include "kit/SoftEdges.h"
#include "kit/SteppedFrameClock.h"
#include "kit/TactileButtonStyle.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>

#include <functional>
#include <memory>

#include <cstdio>

using namespace glimmet;

namespace {

// Pixels per point. Only canvas applies it; the sheets below lay themselves out in points.
constexpr qreal kScale = 2;
const QColor kBackground(28, 28, 32);

// Takes the size in points: canvas(450, 50) allocates 900 by 100 pixels. The device pixel ratio
// lets a painter on the image keep using points, while image.width() still answers in pixels.
QImage canvas(int width, int height) {
    QImage image(int(width * kScale), int(height * kScale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(kBackground);
    return image;
}

// Written paths go to stdout and failures to stderr, so stdout lists just the files that exist.
// The folder must be there already; main makes it before the first sheet.
bool save(const QImage& image, const QDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    if (!image.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Each glyph at 16, 24 and 32 points: the icon as views draw it, then its outline part alone, then its solid part.
QImage glyphSheet() {
    const int sizes[] = {16, 24, 32};
    const int rowHeight = 40, labelWidth = 110, cell = 44;
    // Nine cells are three groups of three sizes, and the extra row holds the group headings. The
    // height comes from kGlyphCount but the rows from allGlyphs(), so the two have to agree or the
    // last glyphs fall off the sheet.
    QImage image = canvas(labelWidth + cell * 9 + 10, rowHeight * int(kGlyphCount + 1));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(KitFont::font(11, QFont::Medium, &image));
    p.setPen(QColor(255, 255, 255, 150));
    const char* groups[] = {"icon", "outline", "solid"};
    for (int g = 0; g < 3; ++g)
        p.drawText(QRectF(labelWidth + g * cell * 3, 0, cell * 3, rowHeight), Qt::AlignCenter, groups[g]);
    int row = 1;
    for (GlimmetGlyph glyph : allGlyphs()) {
        const qreal y = row * rowHeight;
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(QRectF(8, y, labelWidth, rowHeight), Qt::AlignVCenter, glyphRawValue(glyph));
        for (int g = 0; g < 3; ++g) {
            for (int i = 0; i < 3; ++i) {
                const int side = sizes[i];
                // Centres the glyph in its cell. For the outline group (g = 1) at 32 points (i =
                // 2) in the first glyph row, x is 110 + 5 * 44 + 6 = 336 and y is 40 + 4 = 44.
                const QRectF box(labelWidth + (g * 3 + i) * cell + (cell - side) / 2.0, y + (rowHeight - side) / 2.0,
                                 side, side);
                // A faint square marks the box the glyph is fitted to, so a glyph that sits off
                // centre or overflows shows up.
                p.fillRect(box, QColor(255, 255, 255, 10));
                if (g == 0) {
                    GlimmetIcon::paint(p, box, glyph, Qt::white);
                } else if (g == 1) {
                    // The outline part is a path to be stroked, not filled. The width is asked for
                    // at each side, so the three sizes can differ in weight as well as in scale.
                    QPen pen(Qt::white, GlimmetIcon::strokeWidth(side), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                    p.strokePath(fittedGlyphPath(glyph, GlyphPart::outline, box), pen);
                } else {
                    p.fillPath(fittedGlyphPath(glyph, GlyphPart::solid, box), Qt::white);
                }
            }
        }
        ++row;
    }
    return image;
}

// The record/stop morph in eleven steps.
QImage morphStrip() {
    QImage image = canvas(11 * 40 + 10, 50);
    QPainter p(&image);
    // Eleven steps include both ends, 0 and 1. Dividing by 10.0 matters: with an integer 10, every
    // step before the last would be 0.
    for (int i = 0; i <= 10; ++i)
        GlimmetIcon::paintRecordStop(p, QRectF(10 + i * 40, 13, 24, 24), i / 10.0, QColor(255, 69, 58));
    return image;
}

// The clock behind the shared animator. main sets it before the first sheet is drawn, and settle
// and transitionSheet use it without a null check. Animations on it advance only when run is
// called, which keeps the sheets independent of real time.
SteppedFrameClock* gClock = nullptr;

// Advances the clock by two seconds, so an animation shorter than that has finished. A longer or
// endless one is caught wherever it stands at that moment.
void settle() { gClock->run(2); }

// Paints `widget` at `at` on the sheet, at the sheet's scale.
void place(QPainter& p, QWidget* widget, QPointF at) {
    // Qt polishes a widget when it is first shown, and these are never shown, so it has to be
    // asked for here.
    widget->ensurePolished();
    widget->resize(widget->sizeHint());
    // A layout normally reacts to posted events, but no event loop runs in this program, so it is
    // activated by hand.
    if (auto* layout = widget->layout()) layout->activate();
    settle();
    // The size hint may change while animations run, so it is applied again once they have
    // settled.
    widget->resize(widget->sizeHint());
    // Leaving out DrawWindowBackground keeps the sheet's colour visible behind the widget. The
    // position is rounded to whole points.
    widget->render(&p, at.toPoint(), QRegion(), QWidget::DrawChildren);
}

// Saves and restores the painter, so the label's pen and font don't leak into what the sheet draws
// next.
void label(QPainter& p, const QRectF& rect, const QString& text,
           Qt::Alignment align = Qt::AlignVCenter | Qt::AlignLeft) {
    p.save();
    p.setPen(QColor(255, 255, 255, 150));
    p.setFont(KitFont::font(10.5, QFont::Medium, p.device()));
    p.drawText(rect, align, text);
    p.restore();
}

// The columns of the action button sheet. hovered, pressed and disabled are applied to a finished
// button; loading and the ones after it change what the button is constructed with.
enum class State { normal, hovered, pressed, disabled, loading, elapsedAndKeycap, glyphOnly, symbol };

std::unique_ptr<GlassActionButton> actionButton(ActionEmphasis emphasis, bool compact, State state) {
    // Both record emphases swap the glyph and title: recording gives a stop glyph with "Stop",
    // record gives a record glyph with "Record", and the other two share the screenshot pair.
    const bool recordish = emphasis == ActionEmphasis::record || emphasis == ActionEmphasis::recording;
    std::optional<GlimmetGlyph> glyph =
        recordish ? std::optional(emphasis == ActionEmphasis::recording ? GlimmetGlyph::stop : GlimmetGlyph::record)
                  : std::optional(GlimmetGlyph::screenshot);
    QString title = emphasis == ActionEmphasis::recording ? "Stop" : recordish ? "Record" : "Screenshot";
    std::optional<QString> systemImage;
    // The default keycap, which a state may replace or remove below. A prominent button starts
    // with ↩ and, in elapsedAndKeycap, ends with ⇧↩ beside 0:42; a regular one goes from S to ⌫.
    std::optional<QString> keycap =
        emphasis == ActionEmphasis::prominent ? std::optional<QString>("↩") : std::optional<QString>("S");
    std::optional<QString> elapsed;
    bool loading = false;
    switch (state) {
        case State::loading: loading = true; break;
        case State::elapsedAndKeycap:
            elapsed = "0:42";
            keycap = emphasis == ActionEmphasis::prominent ? "⇧↩" : "⌫";
            break;
        case State::glyphOnly:
            title.clear();
            keycap.reset();
            break;
        case State::symbol:
            // The system image takes the glyph's place, so the glyph is cleared; the title stays.
            glyph.reset();
            systemImage = "return";
            keycap = "Esc";
            break;
        // The remaining states keep the default arguments, and all but normal are applied after
        // construction.
        default: break;
    }
    auto button =
        std::make_unique<GlassActionButton>(title, glyph, systemImage, keycap, emphasis, compact, loading, elapsed);
    // Set on the live button, so these may start a transition. place settles the clock before
    // drawing, and the sheet shows where the transition ends.
    if (state == State::hovered) button->setHovered(true);
    if (state == State::pressed) button->tactileStyle()->setPressed(true);
    if (state == State::disabled) button->setEnabled(false);
    return button;
}

QImage actionButtonSheet() {
    const std::pair<ActionEmphasis, const char*> emphases[] = {{ActionEmphasis::regular, "regular"},
                                                               {ActionEmphasis::prominent, "prominent"},
                                                               {ActionEmphasis::record, "record"},
                                                               {ActionEmphasis::recording, "recording"}};
    const std::pair<State, const char*> states[] = {
        {State::normal, "normal"},        {State::hovered, "hovered"}, {State::pressed, "pressed"},
        {State::disabled, "disabled"},    {State::loading, "loading"}, {State::elapsedAndKeycap, "elapsed + key"},
        {State::glyphOnly, "glyph only"}, {State::symbol, "symbol"}};
    const int column = 200, row = 56, left = 120;
    // Eight columns for the states and eight rows for four emphases, each regular and compact:
    // 1720 by 478 points. Adding a state or an emphasis means changing these eights and the ones
    // in the loops.
    QImage image = canvas(left + column * 8, 30 + row * 8);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int s = 0; s < 8; ++s) label(p, QRectF(left + s * column, 0, column, 30), states[s].second, Qt::AlignCenter);
    int r = 0;
    for (const auto& [emphasis, name] : emphases) {
        for (bool compact : {false, true}) {
            const qreal y = 30 + r * row;
            label(p, QRectF(8, y, left, row), QString("%1%2").arg(name, compact ? " compact" : ""));
            for (int s = 0; s < 8; ++s) {
                // Each cell gets a new button, so no state carries over from its neighbour. It
                // only has to live until place has drawn it.
                auto button = actionButton(emphasis, compact, states[s].first);
                const QSize hint = button->sizeHint();
                place(p, button.get(),
                      QPointF(left + s * column + (column - hint.width()) / 2, y + (row - hint.height()) / 2));
            }
            ++r;
        }
    }
    return image;
}

QImage iconButtonSheet() {
    struct Variant {
        const char* name;
        // Returns a plain QWidget because the menu variants are of another class than the buttons.
        // It is called while the sheet is drawn, so just one widget exists at a time.
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const QColor green = GlimmetColor::green();
    auto icon = [](std::optional<GlimmetGlyph> glyph, std::optional<QString> symbol, std::optional<QColor> tint,
                   bool active, qreal size, int badge) {
        return std::make_unique<GlassIconButton>("Shelf", glyph, symbol, tint, active, size, badge);
    };
    // The factories hold `icon` and `green` by reference, so the list must not outlive this
    // function.
    const std::vector<Variant> variants = {
        {"34", [&] { return icon(GlimmetGlyph::reset, {}, {}, false, 34, 0); }},
        {"28", [&] { return icon(GlimmetGlyph::reset, {}, {}, false, 28, 0); }},
        {"tint", [&] { return icon(GlimmetGlyph::check, {}, green, false, 34, 0); }},
        {"active", [&] { return icon(GlimmetGlyph::scribble, {}, {}, true, 34, 0); }},
        {"active tint", [&] { return icon(GlimmetGlyph::scribble, {}, green, true, 34, 0); }},
        {"hovered",
         [&] {
             // Held under its own type first, since setHovered and tactileStyle are not members of
             // the QWidget that is returned.
             auto b = icon(GlimmetGlyph::reset, {}, {}, false, 34, 0);
             b->setHovered(true);
             return b;
         }},
        {"hover tint",
         [&] {
             auto b = icon(GlimmetGlyph::check, {}, green, false, 34, 0);
             b->setHovered(true);
             return b;
         }},
        {"pressed",
         [&] {
             auto b = icon(GlimmetGlyph::reset, {}, {}, false, 34, 0);
             b->tactileStyle()->setPressed(true);
             return b;
         }},
        {"disabled",
         [&] {
             auto b = icon(GlimmetGlyph::reset, {}, {}, false, 34, 0);
             b->setEnabled(false);
             return b;
         }},
        {"badge 1", [&] { return icon(GlimmetGlyph::shelf, {}, {}, false, 34, 1); }},
        {"badge 99", [&] { return icon(GlimmetGlyph::shelf, {}, {}, false, 34, 99); }},
        {"badge 100", [&] { return icon(GlimmetGlyph::shelf, {}, {}, false, 34, 100); }},
        {"badge 28", [&] { return icon(GlimmetGlyph::shelf, {}, {}, false, 28, 7); }},
        {"badge only", [&] { return icon({}, {}, {}, false, 34, 3); }},
        {"symbol", [&] { return icon({}, QString("return"), {}, false, 34, 0); }},
        {"empty", [&] { return icon({}, {}, {}, false, 34, 0); }},
        {"menu", [&] { return std::make_unique<GlassIconMenu>("More", GlimmetGlyph::more, 34); }},
        {"menu hover",
         [&] {
             auto m = std::make_unique<GlassIconMenu>("More", GlimmetGlyph::more, 34);
             m->setHovered(true);
             return m;
         }},
    };
    const int column = 96, row = 70, perRow = 9;
    // Rounds up to whole rows: 18 variants give 26 / 9 = 2 rows, and a nineteenth would give 27 /
    // 9 = 3.
    const int rows = int((variants.size() + perRow - 1) / perRow);
    QImage image = canvas(column * perRow, row * rows);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < variants.size(); ++i) {
        // The row index relies on integer division before the conversion to qreal: variant 10
        // lands at x = 96, y = 70, the second cell of the second row.
        const qreal x = qreal(i % perRow) * column, y = qreal(i / perRow) * row;
        auto widget = variants[i].make();
        const QSize hint = widget->sizeHint();
        // Centres the widget in a band 40 points high that starts 8 below the cell's top, so sizes
        // 28 and 34 share a centre line. A widget 34 high starts at y + 11, clear of the label at
        // y + 50.
        place(p, widget.get(), QPointF(x + (column - hint.width()) / 2, y + 8 + (40 - hint.height()) / 2));
        label(p, QRectF(x, y + 50, column, 18), variants[i].name, Qt::AlignCenter);
    }
    return image;
}

QImage keycapSheet() {
    const QStringList labels = {"↩", "⇧↩", "⌫", "Esc", "⌥↩", "⌘,", "Space", "S", "⇧", "↩⇧"};
    // Pairs each style with the colour it is drawn on, since a keycap on amber or red can't be
    // judged against the dark sheet.
    const std::pair<Keycap::Style, QColor> styles[] = {
        {Keycap::Style::glass, kBackground},
        {Keycap::Style::onAmber, GlimmetColor::amber()},
        {Keycap::Style::onRed, blendColors(kBackground, GlimmetColor::red(), 0.3)}};
    const int column = 60, row = 40;
    // Leaves a margin of 10 points on every side of the grid, which is where the 10s in the
    // positions below come from.
    QImage image = canvas(column * int(labels.size()) + 20, row * 3 + 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int s = 0; s < 3; ++s) {
        // image.width() is in pixels, twice the width in points, so the band runs past the right
        // edge and is clipped there.
        p.fillRect(QRectF(0, 10 + s * row, image.width(), row), styles[s].second);
        for (int i = 0; i < labels.size(); ++i) {
            // Lives on the stack without a parent; place needs it only for the length of the call.
            Keycap key(labels[i], styles[s].first);
            const QSize hint = key.sizeHint();
            place(p, &key,
                  QPointF(10 + i * column + (column - hint.width()) / 2, 10 + s * row + (row - hint.height()) / 2));
        }
    }
    return image;
}

QImage surfaceSheet() {
    QImage image = canvas(760, 250);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The last argument is the corner radius. Without one the surface is a capsule, so 0.0 further
    // down is a real value that asks for square corners, not a missing one.
    GlassSurface::paint(p, QRectF(20, 20, 140, 40), glassColors(std::nullopt), std::nullopt);
    label(p, QRectF(20, 62, 140, 16), "capsule", Qt::AlignCenter);
    GlassSurface::paint(p, QRectF(180, 20, 140, 40), glassColors(std::nullopt), 12.0);
    label(p, QRectF(180, 62, 140, 16), "radius 12", Qt::AlignCenter);
    GlassSurface::paint(p, QRectF(340, 20, 140, 40), glassColors(std::nullopt), 0.0);
    label(p, QRectF(340, 62, 140, 16), "radius 0", Qt::AlignCenter);
    GlassSurface::paintCircle(p, QRectF(500, 20, 40, 40), glassColors(std::nullopt));
    label(p, QRectF(480, 62, 80, 16), "circle", Qt::AlignCenter);
    GlassSurface::paint(p, QRectF(580, 20, 140, 40), glassColors(GlimmetColor::amber()), std::nullopt);
    label(p, QRectF(580, 62, 140, 16), "amber tint", Qt::AlignCenter);

    const float levels[] = {0, 0.5f, 1};
    for (int i = 0; i < 3; ++i) {
        MicrophoneOutline outline;
        // Sized by hand instead of through place, which would resize the outline to its size hint.
        outline.resize(160, 40);
        outline.setLevel(levels[i]);
        // Lets the outline reach the new level before it is drawn.
        settle();
        outline.render(&p, QPoint(20 + i * 180, 100), QRegion(), QWidget::DrawChildren);
        label(p, QRectF(20 + i * 180, 142, 160, 16), QString("microphone %1").arg(double(levels[i])), Qt::AlignCenter);
    }

    auto* content = new QLabel("content");
    content->setAlignment(Qt::AlignCenter);
    content->setMinimumSize(300, 40);
    auto* bar = new GlassActionButton("Done", GlimmetGlyph::check, {}, QString("↩"), ActionEmphasis::prominent, true,
                                      false, {});
    SoftEdgeBar edge(Qt::BottomEdge, content, bar);
    edge.resize(300, 80);
    place(p, &edge, QPointF(20, 165));
    label(p, QRectF(330, 165, 200, 80), "soft edge bar (bottom)");
    return image;
}

// A change played frame by frame: each row renders the button every two frames (1/30 s) after the change.
QImage transitionSheet() {
    struct Row {
        const char* name;
        // Builds the button as it is before the change; `change` then starts the transition on
        // that same button.
        std::function<std::unique_ptr<GlassActionButton>()> make;
        std::function<void(GlassActionButton&)> change;
    };
    const std::vector<Row> rows = {
        {"glyph replaced",
         [] {
             return std::make_unique<GlassActionButton>("Play", GlimmetGlyph::play, std::nullopt, QString("Space"),
                                                        ActionEmphasis::regular, false, false, std::nullopt);
         },
         [](GlassActionButton& b) { b.setGlyph(GlimmetGlyph::pause, Animation::standard()); }},
        {"record to stop",
         [] {
             return std::make_unique<GlassActionButton>("Record", GlimmetGlyph::record, std::nullopt, QString("R"),
                                                        ActionEmphasis::record, false, false, std::nullopt);
         },
         [](GlassActionButton& b) {
             // All three changes happen before the clock moves again, so they start from the same
             // moment and the row shows them together.
             b.setEmphasis(ActionEmphasis::recording);
             b.setGlyph(GlimmetGlyph::stop, Animation::island());
             b.setElapsed(QString("0:00"), Animation::island());
         }},
        {"loading",
         [] {
             return std::make_unique<GlassActionButton>("Copy", GlimmetGlyph::screenshot, std::nullopt, QString("↩"),
                                                        ActionEmphasis::prominent, false, false, std::nullopt);
         },
         [](GlassActionButton& b) { b.setLoading(true); }},
        {"title",
         [] {
             return std::make_unique<GlassActionButton>("Copy", GlimmetGlyph::screenshot, std::nullopt, std::nullopt,
                                                        ActionEmphasis::regular, true, false, std::nullopt);
         },
         [](GlassActionButton& b) { b.setTitle("Copy for Agent"); }},
        {"keycap",
         [] {
             return std::make_unique<GlassActionButton>("Done", GlimmetGlyph::check, std::nullopt, std::nullopt,
                                                        ActionEmphasis::regular, false, false, std::nullopt);
         },
         [](GlassActionButton& b) { b.setKeycap(QString("⇧↩")); }},
    };
    const int frames = 9, column = 200, row = 56, left = 120;
    QImage image = canvas(left + column * frames, 30 + row * int(rows.size()));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Multiplies before dividing, so the labels lose only the fraction: 0, 33, 66, 100 and so on
    // up to 266 ms for the ninth column.
    for (int f = 0; f < frames; ++f)
        label(p, QRectF(left + f * column, 0, column, 30), QString("%1 ms").arg(f * 1000 / 30), Qt::AlignCenter);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const qreal y = 30 + qreal(r) * row;
        label(p, QRectF(8, y, left, row), rows[r].name);
        auto button = rows[r].make();
        button->resize(button->sizeHint());
        // Brings the button to rest first, so the row shows the change alone and not the tail of
        // something begun at construction.
        settle();
        rows[r].change(*button);
        for (int f = 0; f < frames; ++f) {
            // The first column is drawn before any time passes and shows the moment of the change.
            // Each later step is two frames at 60 a second, or 1/30 s, which has to match the
            // column labels.
            if (f > 0) gClock->run(2.0 / 60);
            // No parent layout follows the button's size hint, so the size is updated for each
            // frame; otherwise a growing title or keycap would be drawn at the old width.
            button->resize(button->sizeHint());
            const QSize hint = button->size();
            // Drawn directly, because place would settle the clock and jump to the end of the
            // transition. One button serves the whole row, so the columns must be drawn in order
            // of time.
            button->render(
                &p, QPoint(int(left + f * column + (column - hint.width()) / 2), int(y + (row - hint.height()) / 2)),
                QRegion(), QWidget::DrawChildren);
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin when it is constructed. A
    // value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A missing font is only reported; the sheets are still written, with another font's shapes
    // and widths.
    if (!KitFont::ensureLoaded()) std::fprintf(stderr, "Inter is not installed; text falls back\n");
    QApplication::setFont(KitFont::font(13, QFont::Normal));
    // This is a copy, so the new colour reaches widgets only through setPalette below, which runs
    // before any widget is made.
    QPalette palette = QApplication::palette();
    // The island is dark: primary labels are white at 0.85.
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 217));
    QApplication::setPalette(palette);
    // A stepped clock: each sheet lets its animations settle, so it shows resting states.
    gClock = new SteppedFrameClock;
    // Motion stays on, since the transition sheet is there to show the frames between two states.
    Animator animator(gClock, /*reduceMotion=*/false);
    Animator::setShared(&animator);

    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kit-preview"));
    // mkpath also succeeds when the folder already exists, so a second run writes into the same
    // place.
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(dir.path()));
        return 1;
    }
    bool ok = save(glyphSheet(), dir, "glyphs.png");
    // &= calls save whatever `ok` holds, where && would skip it, so one sheet that fails doesn't
    // keep the others from being written.
    ok &= save(morphStrip(), dir, "record-stop-morph.png");
    ok &= save(actionButtonSheet(), dir, "action-buttons.png");
    ok &= save(iconButtonSheet(), dir, "icon-buttons.png");
    ok &= save(keycapSheet(), dir, "keycaps.png");
    ok &= save(surfaceSheet(), dir, "surfaces.png");
    ok &= save(transitionSheet(), dir, "transitions.png");
    // The animator is a local of main, so the shared pointer is cleared before it is destroyed.
    Animator::setShared(nullptr);
    return ok ? 0 : 1;
}
