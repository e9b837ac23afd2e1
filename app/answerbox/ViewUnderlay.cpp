// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewUnderlay.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

ViewUnderlay::ViewUnderlay(QAbstractScrollArea& area) : QObject(&area), m_area(area) {
    watchWhatLiesUnder();
}

void ViewUnderlay::watchWhatLiesUnder() {
    // The area and every widget it sits in, up to its window: a paint of any of
    // them may have changed what lies under the view.
    for (QWidget* under = &m_area; under; under = under->parentWidget()) {
        under->installEventFilter(this); // installed again, it is still called once
        if (under->isWindow())
            break;
    }
    m_stale = true;
}

bool ViewUnderlay::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint:
        if (!m_making)
            m_stale = true;
        break;
    case QEvent::ParentChange:
        watchWhatLiesUnder();
        break;
    default:
        break;
    }
    return false;
}

void ViewUnderlay::paintUnder(QPainter& painter) {
    QWidget& view = *m_area.viewport();
    // A style sheet makes the view see-through by turning its filling off.
    const bool seeThrough = !view.autoFillBackground();
    if (view.testAttribute(Qt::WA_OpaquePaintEvent) != seeThrough)
        view.setAttribute(Qt::WA_OpaquePaintEvent, seeThrough);
    if (!seeThrough)
        return;
    const qreal ratio = view.devicePixelRatio();
    if (m_stale || m_picture.deviceIndependentSize() != QSizeF(view.size()) ||
        m_picture.devicePixelRatio() != ratio)
        makePicture();
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(QPointF(0, 0), m_picture);
    painter.setCompositionMode(mode);
}

void ViewUnderlay::makePicture() {
    QWidget& view = *m_area.viewport();
    const qreal ratio = view.devicePixelRatio();
    m_picture = QPixmap(view.size() * ratio);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::transparent);
    // Each widget under the view without its children, from the window down, as
    // the window's own paint stacks them.
    QList<QWidget*> under;
    for (QWidget* widget = &m_area; widget; widget = widget->parentWidget()) {
        under.prepend(widget);
        if (widget->isWindow())
            break;
    }
    m_making = true;
    for (QWidget* widget : under) {
        const QRect place(view.mapTo(widget, QPoint(0, 0)), view.size());
        widget->render(&m_picture, QPoint(), QRegion(place),
                       widget->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    }
    m_making = false;
    m_stale = false;
}
