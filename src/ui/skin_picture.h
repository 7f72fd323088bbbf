// A picture of the skin with its twice-size drawing for screens of a higher pixel ratio. The
// twice-size drawing is read the first time something draws the picture on such a screen, never at
// ratio 1; when its file is missing, cannot be read or is not exactly twice the size, the picture
// itself is drawn (a user's skin may have only that). Copies share both pictures, and the last
// copy to go frees them.
#pragma once

#include <QPixmap>
#include <memory>
#include <optional>
#include <string>

class QPainter;

namespace tavrin::ui {

class SkinPicture {
public:
    SkinPicture() = default;
    // A picture without a twice-size drawing: it is drawn enlarged on every screen.
    SkinPicture(QPixmap picture);  // NOLINT(google-explicit-constructor): stands in for a pixmap
    // The picture at `path` (a skin file name), with its twice-size drawing beside it (see
    // double_size_name.h); null when the picture itself cannot be loaded.
    static SkinPicture Load(const std::string& path);

    bool IsNull() const { return !data_ || data_->picture.isNull(); }
    // In the window's pixels, whatever the screen.
    QSize Size() const { return IsNull() ? QSize() : data_->picture.size(); }
    const QPixmap& Picture() const;
    // What a device of `ratio` shows: above 1, the twice-size drawing (its own ratio set to 2, so that
    // it covers the same window pixels) when it could be read, else the picture.
    const QPixmap& ForRatio(qreal ratio) const;
    // Lets the twice-size drawing go for every copy (a picture kept for the run while its window
    // is closed); the next draw on such a screen reads it again.
    void ReleaseDoubleSize() const;

private:
    struct Shared {
        QPixmap picture;
        std::string doubleSizePath;         // empty: none
        std::optional<QPixmap> doubleSize;  // read once; null when it could not be
    };
    std::shared_ptr<Shared> data_;
};

// Draws the `source` rectangle of `picture` (in window pixels) at `target` for the painter's device.
void DrawSkinPicture(QPainter& painter, QPoint target, const SkinPicture& picture, const QRect& source);
void DrawSkinPicture(QPainter& painter, QPoint target, const SkinPicture& picture);

}  // namespace tavrin::ui
