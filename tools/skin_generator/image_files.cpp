/*
 * Writes the skin's pictures, masks and text through QSaveFile, so a file is replaced only once it
 * has been written in full; a failing step sets `error` to the path and Qt's message and returns
 * false. DrawScaled and ScaledName let one drawing yield each scale's picture under its own name,
 * and the plural save methods loop over kPictureScales, stopping at the first failure.
 */
#include "image_files.h"

#include <QDir>
#include <QPainter>
#include <QSaveFile>

#include "ui/double_size_name.h"

namespace tavrin::skin {
namespace {

bool Save(const QImage& image, const QString& path, const char* format, int quality, QString& error)
{
    QSaveFile file(path);
    // Short-circuit order: a failed open skips saving, a failed save skips commit, and an
    // uncommitted QSaveFile discards its temporary file, so any old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format, quality) || !file.commit()) {
        error = QString("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace

QString ScaledName(const QString& name, int scale)
{
    // Any scale other than 1 gets the double-size name.
    return scale == 1 ? name : QString::fromStdString(ui::DoubleSizeName(name.toStdString()));
}

QImage DrawScaled(QSize size, int scale, const QColor& background, const std::function<void(QPainter&)>& draw)
{
    // The image is size times scale pixels, while painter.scale lets `draw` work in window pixels:
    // a 560 by 456 window at scale 2 gives a 1120 by 912 image.
    QImage image(size * scale, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    draw(painter);
    return image;
}

QString SkinFolder::filePath(const QString& name) const
{
    return QDir(path_).filePath(name);
}

bool SkinFolder::saveJpeg(const QImage& image, const QString& name, QString& error) const
{
    // RGB32 drops any alpha before encoding; quality is 95 of 100, while the -1 of the other
    // savers keeps the format's default.
    return Save(image.convertToFormat(QImage::Format_RGB32), filePath(name), "JPG", 95, error);
}

bool SkinFolder::savePng(const QImage& image, const QString& name, QString& error) const
{
    return Save(image.convertToFormat(QImage::Format_ARGB32), filePath(name), "PNG", -1, error);
}

bool SkinFolder::saveBitmap(const QImage& image, const QString& name, QString& error) const
{
    return Save(image.convertToFormat(QImage::Format_RGB888), filePath(name), "BMP", -1, error);
}

bool SkinFolder::saveJpegs(const ScaledDrawing& draw, const QString& name, QString& error) const
{
    for (const int scale : kPictureScales)
        if (!saveJpeg(draw(scale), ScaledName(name, scale), error))
            return false;
    return true;
}

bool SkinFolder::saveBitmaps(const ScaledDrawing& draw, const QString& name, QString& error) const
{
    for (const int scale : kPictureScales)
        if (!saveBitmap(draw(scale), ScaledName(name, scale), error))
            return false;
    return true;
}

bool SkinFolder::saveText(const QByteArray& text, const QString& name, QString& error) const
{
    QSaveFile file(filePath(name));
    // Comparing the written count catches a short write, which a successful open and commit would
    // not reveal.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = QString("cannot write %1: %2").arg(filePath(name), file.errorString());
        return false;
    }
    return true;
}

QImage RoundedMask(QSize size, int radius)
{
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), radius, radius);
    return mask;
}

}  // namespace tavrin::skin
