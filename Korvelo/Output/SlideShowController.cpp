/*
 * Plays photos full screen by id, with m_k as the position in m_order. A move sets m_k, then calls
 * showCurrent() and schedule(). showCurrent() presents the picture from m_cache, or sets m_waiting
 * and leaves it to delivered() once a worker has rendered it. m_making holds the ids under way, so
 * that none is started twice. The members are used on the main thread; workers get copies and post
 * their picture back.
 */
#include "Korvelo/Output/SlideShowController.h"

#include "KorveloCore/Export/ExportSettings.h"
#include "KorveloCore/Export/Exporter.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>

#include <algorithm>
#include <exception>

namespace {

constexpr int fadeMilliseconds = 400;
constexpr int lineBottom = 20;
constexpr int lineHeight = 24;
constexpr int linePoints = 15;
// Pool priorities: the picture the screen waits for is rendered before those prepared ahead.
constexpr int waitedForPriority = 1;
constexpr int aheadPriority = 0;

QRectF fitted(const QSizeF &picture, const QRectF &area)
{
    const qreal scale = std::min(area.width() / picture.width(), area.height() / picture.height());
    QRectF placed(QPointF(), picture * scale);
    placed.moveCenter(area.center());
    return placed;
}

SlideShowController::Render exportRender(qint64 fitBox, bool applyCrop)
{
    ExportSettings settings;
    settings.scaling = ExportSettings::Scaling::Fit;
    settings.fitBox = fitBox;
    settings.applyCrop = applyCrop;
    settings.colorSpace = ExportSettings::ColorSpace::Original;
    return [settings](const Photo &photo) -> QImage {
        // The returned function runs on pool threads, where an escaping exception would end the
        // program; a failure becomes a null image, which delivered() shows as a black slide.
        try {
            return Exporter::render(photo, settings, std::nullopt, FramePlacement::centre());
        } catch (const std::exception &) {
            return {};
        }
    };
}

} // namespace

SlideShowController::SlideShowController(const QList<int> &ids, const SlideShowSettings &settings, PhotoOf photo,
                                         ContextOf context, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_order(ids)
    , m_settings(settings)
    , m_photo(std::move(photo))
    , m_context(std::move(context))
{
    setAccessibleName(QStringLiteral("Slide Show"));
    if (m_settings.shuffle)
        std::shuffle(m_order.begin(), m_order.end(), *QRandomGenerator::global());
    QScreen *screen = QGuiApplication::primaryScreen();
    setGeometry(screen->geometry());
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setMouseTracking(true);
    const QSize pixels = screen->geometry().size();
    // The screen's geometry is in logical pixels: 1440 by 900 at a ratio of 2 needs a picture of
    // 2880.
    m_render = exportRender(qint64(std::max(pixels.width(), pixels.height()) * screen->devicePixelRatio()),
                            m_settings.applyCrop);
    m_pool.setMaxThreadCount(2);
    m_advance.setSingleShot(true);
    connect(&m_advance, &QTimer::timeout, this, [this] { step(+1); });
    m_fading.setStartValue(0.0);
    m_fading.setEndValue(1.0);
    m_fading.setDuration(fadeMilliseconds);
    connect(&m_fading, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fade = value.toReal();
        update();
    });
}

SlideShowController::~SlideShowController()
{
    m_pool.clear();
    m_pool.waitForDone();
}

int SlideShowController::current() const
{
    return m_k < m_order.size() ? m_order.at(m_k) : -1;
}

int SlideShowController::idAt(int position) const
{
    const int count = int(m_order.size());
    // The remainder of a negative number is negative, hence the second step: position -1 of 5
    // gives (-1 + 5) % 5 = 4. The order must not be empty.
    return m_order.at(((position % count) + count) % count);
}

void SlideShowController::begin()
{
    QWidget::show();
    raise();
    activateWindow();
    setFocus();
    setCursor(Qt::BlankCursor);
    showCurrent();
    schedule();
}

void SlideShowController::showCurrent()
{
    if (m_k >= m_order.size())
        return;
    const int id = m_order.at(m_k);
    // The text changes at once, while the picture before stays on the screen until the new one is
    // there.
    m_line = m_settings.text.isEmpty() ? QString() : Variables::evaluate(m_settings.text, m_context(id));
    keepAround();
    const auto cached = m_cache.constFind(id);
    if (cached != m_cache.cend()) {
        present(*cached);
    } else {
        m_waiting = true;
        // If the prefetch already has it under way, that render's delivery finds m_waiting set and
        // presents it.
        if (!m_making.contains(id))
            make(id, waitedForPriority);
    }
    prefetch();
    update();
}

void SlideShowController::present(const QImage &picture)
{
    m_waiting = false;
    m_previous = m_picture;
    m_picture = picture;
    m_fading.stop();
    m_fade = 1;
    if (m_settings.fade)
        m_fading.start();
    update();
}

QList<int> SlideShowController::around() const
{
    // The slide before, the current one and the two to come, wrapping at both ends: at position 0
    // of 5 these are 4, 0, 1 and 2. keepAround() and delivered() both go by this list, so the
    // cache holds at most four pictures.
    QList<int> ids;
    for (int offset = -1; offset <= 2; ++offset)
        ids.append(idAt(m_k + offset));
    return ids;
}

void SlideShowController::keepAround()
{
    const QList<int> keep = around();
    m_cache.removeIf([&keep](const QHash<int, QImage>::iterator entry) { return !keep.contains(entry.key()); });
}

void SlideShowController::prefetch()
{
    for (int offset : {1, 2}) {
        const int id = idAt(m_k + offset);
        if (!m_cache.contains(id) && !m_making.contains(id))
            make(id, aheadPriority);
    }
}

void SlideShowController::make(int id, int priority)
{
    m_making.insert(id);
    const QPointer<SlideShowController> self(this);
    // m_photo(id) is called here, on the main thread, and the worker gets only copies. The result
    // goes back by way of qApp, and `self` is tested there, on the thread the widget lives in.
    m_pool.start(
        [self, id, photo = m_photo(id), render = m_render] {
            const QImage picture = render(photo);
            QMetaObject::invokeMethod(qApp, [self, id, picture] {
                if (self)
                    self->delivered(id, picture);
            });
        },
        priority);
}

void SlideShowController::delivered(int id, const QImage &picture)
{
    m_making.remove(id);
    // around() takes a remainder by the count, so an empty order must stop here.
    if (m_order.isEmpty())
        return;
    // The show may have moved on while this rendered.
    if (!picture.isNull() && around().contains(id))
        m_cache.insert(id, picture);
    // A failed picture is presented too, or the show would wait on it for good.
    if (m_waiting && id == current()) {
        present(picture);
        schedule();
    }
}

void SlideShowController::schedule()
{
    // Each call starts the interval afresh, so a step by hand gives the new slide its full time.
    m_advance.stop();
    // A picture still being made starts its slide's interval when it arrives.
    if (m_settings.waitForSpace || m_paused || m_waiting)
        return;
    m_advance.start(int(m_settings.seconds * 1000));
}

void SlideShowController::step(int delta)
{
    // Without looping, going past the last slide ends the show, while going back from the first
    // shows it again.
    int next = m_k + delta;
    if (next >= m_order.size()) {
        if (!m_settings.loop) {
            end();
            return;
        }
        next = 0;
    } else if (next < 0) {
        next = m_settings.loop ? int(m_order.size()) - 1 : 0;
    }
    m_k = next;
    showCurrent();
    schedule();
}

void SlideShowController::end()
{
    m_advance.stop();
    m_waiting = false; // a picture arriving after the end must not start the timer again
    m_pool.clear();
    hide();
    // Comes last, and callers return right after end(), so no member is used once the handler has
    // run.
    if (onEnd)
        onEnd();
}

void SlideShowController::drop()
{
    // The next photo moves into the freed position: dropping the second of 5, 7, 9 leaves position
    // 1 showing 9. After the last one is dropped, the new last is shown.
    m_order.removeAt(m_k);
    if (m_order.isEmpty()) {
        end();
        return;
    }
    m_k = std::min(m_k, int(m_order.size()) - 1);
    showCurrent();
    schedule();
}

void SlideShowController::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Right:
    case Qt::Key_Down:
        step(+1);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Up:
        step(-1);
        return;
    case Qt::Key_Escape:
        end();
        return;
    case Qt::Key_CapsLock:
        m_paused = !m_paused;
        schedule();
        return;
    default:
        character(event->text().toLower());
    }
}

void SlideShowController::character(const QString &text)
{
    if (text.isEmpty() || m_k >= m_order.size())
        return;
    const int id = m_order.at(m_k);
    bool isNumber = false;
    // Zero is a rating as well as what toInt() gives for a letter, so isNumber tells them apart.
    // Digits 6 to 9 do nothing.
    const int stars = text.toInt(&isNumber);
    if (text == QLatin1String("t") || text == QLatin1String("+") || text == QLatin1String("-")) {
        if (onTag)
            onTag(id);
    } else if (isNumber && text.size() == 1 && stars <= 5) {
        if (onRate)
            onRate(id, stars);
    } else if (text == QLatin1String("d")) {
        drop();
    }
}

void SlideShowController::mousePressEvent(QMouseEvent *)
{
    step(+1);
}

void SlideShowController::mouseMoveEvent(QMouseEvent *)
{
    unsetCursor();
}

void SlideShowController::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Qt::black);
    const QRectF area = rect();
    // At an m_fade of 0.25 the picture before is drawn at 0.75 and the new one over it at 0.25.
    if (!m_previous.isNull() && m_fade < 1) {
        painter.setOpacity(1 - m_fade);
        painter.drawImage(fitted(m_previous.size(), area), m_previous);
    }
    if (!m_picture.isNull()) {
        painter.setOpacity(m_fade);
        painter.drawImage(fitted(m_picture.size(), area), m_picture);
    }
    painter.setOpacity(1);
    if (m_line.isEmpty())
        return;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(linePoints);
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(0.9, 0.9, 0.9));
    painter.drawText(QRect(0, height() - lineBottom - lineHeight, width(), lineHeight),
                     Qt::AlignCenter | Qt::TextSingleLine, m_line);
}
