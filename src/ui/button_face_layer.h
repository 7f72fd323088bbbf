// A layer over a group of image buttons that draws all of them in one repaint. With it shown, a
// change to any number of the buttons (the lighting preview changes every key's frame twenty times
// a second) costs one repaint of the layer instead of one per button, each of which Qt clips
// against every sibling. The layer takes no input: clicks, hover and tooltips reach the buttons
// under it, and what they show changes the layer, because a button's repaint is the layer's.
#pragma once

#include <QRect>
#include <QWidget>
#include <vector>

namespace tavrin::ui {

class CPngButton;

class ButtonFaceLayer : public QWidget {
    Q_OBJECT
public:
    // The buttons must share `parent`; those that do not are left to draw themselves.
    ButtonFaceLayer(std::vector<CPngButton*> buttons, QWidget* parent);

    // Shown, the layer lies over the visible buttons (and nothing else) and draws them; hidden,
    // they draw themselves. Covering again follows buttons moved, shown or hidden meanwhile.
    void Cover(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<CPngButton*> buttons_;
    std::vector<QRect> places_;  // of the buttons covered, in the parent's coordinates
};

}  // namespace tavrin::ui
