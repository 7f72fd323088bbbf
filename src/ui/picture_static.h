// A picture control of the skinned windows: shows one bitmap at its own size from the top-left
// corner and reports clicks. Without a picture it stays blank. One that acts when clicked can be
// made reachable by Tab, where Space clicks it.
#pragma once

#include <QWidget>

#include "ui/skin_picture.h"

namespace tavrin::ui {

class PictureStatic : public QWidget {
    Q_OBJECT
public:
    explicit PictureStatic(QWidget* parent = nullptr);

    void SetPicture(const SkinPicture& picture);
    const SkinPicture& Picture() const { return picture_; }
    // Takes the keyboard's focus (Tab, a click) and reports Space as a click.
    void SetKeyboardClickable(bool clickable);

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    SkinPicture picture_;
    bool pressed_ = false;
    bool focusRing_ = false;
};

}  // namespace tavrin::ui
