// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPixmap>

class QAbstractScrollArea;
class QPainter;

// What lies under the view of a scroll area that a style sheet leaves see-through:
// its frame and everything beneath, as the window draws them there. Without it,
// each paint of the view has the window, the boxes around it and the frame drawn
// again under it first; with it the view is opaque and lays this picture down
// instead. The picture is made again after anything under the view has painted
// (a focus frame, a hover, a new palette or size), so it is what they draw now.
class ViewUnderlay : public QObject {
public:
    explicit ViewUnderlay(QAbstractScrollArea& area);

    // Lays down what lies under the area's view, where the view is see-through;
    // a view that fills its own background is left to do so.
    void paintUnder(QPainter& painter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWhatLiesUnder();
    void makePicture();

    QAbstractScrollArea& m_area;
    QPixmap m_picture;
    bool m_stale = true;
    bool m_making = false;
};
