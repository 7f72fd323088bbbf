#include "ui/skin_picture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/double_size_name.h"
#include "ui/skin_pictures.h"

namespace tavrin::ui {
namespace {

// The device's own ratio, or the painter's scale when it draws into something finer than the
// device says (a window drawn into a picture of a higher ratio).
qreal PaintRatio(const QPainter& painter)
{
    const qreal device = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return std::max(device, std::abs(painter.deviceTransform().m11()));
}

}  // namespace

SkinPicture::SkinPicture(QPixmap picture)
{
    if (picture.isNull())
        return;
    data_ = std::make_shared<Shared>();
    data_->picture = std::move(picture);
}

SkinPicture SkinPicture::Load(const std::string& path)
{
    QImage image = LoadSkinPicture(path);
    if (image.isNull())
        return {};
    SkinPicture loaded(QPixmap::fromImage(std::move(image)));
    loaded.data_->doubleSizePath = DoubleSizeName(path);
    return loaded;
}

const QPixmap& SkinPicture::Picture() const
{
    static const QPixmap none;
    return data_ ? data_->picture : none;
}

const QPixmap& SkinPicture::ForRatio(qreal ratio) const
{
    if (!data_ || ratio <= 1.0 || data_->doubleSizePath.empty())
        return Picture();
    if (!data_->doubleSize) {
        // Any other size would cover other window pixels than the picture does; it is not even
        // decoded when its header says so.
        QImage image = LoadSkinPicture(data_->doubleSizePath, data_->picture.size() * 2);
        image.setDevicePixelRatio(2);
        data_->doubleSize = image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
    }
    return data_->doubleSize->isNull() ? data_->picture : *data_->doubleSize;
}

void SkinPicture::ReleaseDoubleSize() const
{
    if (data_)
        data_->doubleSize.reset();
}

void DrawSkinPicture(QPainter& painter, QPoint target, const SkinPicture& picture, const QRect& source)
{
    if (picture.IsNull())
        return;
    const qreal deviceRatio = PaintRatio(painter);
    const QPixmap& pixmap = picture.ForRatio(deviceRatio);
    const qreal ratio = pixmap.devicePixelRatio();
    const QRectF from(source.x() * ratio, source.y() * ratio, source.width() * ratio, source.height() * ratio);
    // Resized by a fraction (a fractional scale, or the twice-size picture made smaller) it is
    // filtered: dropping pixels would break its lines. Whole multiples keep their sharp pixels.
    const qreal factor = deviceRatio / ratio;
    const bool resized = std::abs(factor - std::round(factor)) > 0.01;
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    if (resized)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(target, source.size()), pixmap, from);
    if (resized)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void DrawSkinPicture(QPainter& painter, QPoint target, const SkinPicture& picture)
{
    DrawSkinPicture(painter, target, picture, QRect(QPoint(0, 0), picture.Size()));
}

}  // namespace tavrin::ui
