/*
 * Loads a picture resource into a QImage, records its pixel size and byte count, and writes it out
 * as a BMP through a QSaveFile, so a failed write leaves no partial file. PreparePicture ties
 * these together and makes the scratch-folder file only when none is there yet. Failures to find,
 * open or write show critical boxes, captioned errorCaption and parented to the owner widget.
 */
#include "CPicture.h"

#include "Prompter.h"
#include "RarezGlobals.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

const QString CPicture::errorCaption = QStringLiteral("CPicture Error");

CPicture::CPicture(QWidget *owner)
    : m_owner(owner)
{
}

CPicture::~CPicture()
{
    ReleasePicture();
}

void CPicture::ReleasePicture()
{
    m_picture = QImage();
    m_heightPx = 0;
    m_dataSize = 0;
    m_widthPx = 0;
}

int CPicture::LoadResourcePicture(int id, const QString &type)
{
    if (!m_picture.isNull())
        ReleasePicture();
    // With type "PICS" and id 12 the path is ":/PICS/12".
    QFile resource(QStringLiteral(":/%1/%2").arg(type).arg(id));
    if (!resource.exists()) {
        showError(QStringLiteral("FindResource() Failed\t"));
        return 0;
    }
    if (!resource.open(QIODevice::ReadOnly)) {
        showError(QStringLiteral("LoadResource() Failed\t"));
        return 0;
    }
    const QByteArray bytes = resource.readAll();
    const int result = LoadFromMemory(bytes);
    // The byte count is kept even when the bytes decode to nothing; height and width are zeroed
    // then.
    m_dataSize = bytes.size();
    if (m_picture.isNull()) {
        m_heightPx = m_widthPx = 0;
        return 0;
    }
    m_heightPx = m_picture.height();
    m_widthPx = m_picture.width();
    return result != 0 ? 1 : 0;
}

int CPicture::LoadFromMemory(const QByteArray &bytes)
{
    // Undecodable bytes give a null QImage, not a failure, so callers tell success by whether the
    // picture is null.
    m_picture = QImage::fromData(bytes);
    return 1;
}

int CPicture::WriteBmpFile(const QString &path)
{
    // Nothing decoded, nothing to write: no empty or broken file is left for
    // the slideshow to trip over.
    if (m_picture.isNull())
        return 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !m_picture.save(&file, "BMP") || !file.commit()) {
        showError(file.errorString().left(255));
        return 0;
    }
    return 1;
}

const QImage &CPicture::picture() const
{
    return m_picture;
}

long CPicture::heightPx() const
{
    return m_heightPx;
}

long CPicture::widthPx() const
{
    return m_widthPx;
}

long CPicture::dataSize() const
{
    return m_dataSize;
}

void CPicture::showError(const QString &text) const
{
    // The box speaks English, like the texts it shows: the single standard
    // OK button, not the program's Chinese one.
    Prompter::Message message;
    message.parent = m_owner;
    message.icon = Prompter::Critical;
    message.title = errorCaption;
    message.text = text;
    Prompter::current()->showMessage(message);
}

QString PreparePicture(int id, QWidget *owner)
{
    const QString path = tempFilePath(QStringLiteral("%1.bmp").arg(id));
    // An empty path skips the work and comes back empty; a load or write that fails has already
    // shown its box, and the path is returned whether or not the file now exists.
    if (!path.isEmpty() && !QFileInfo::exists(path)) {
        CPicture picture(owner);
        picture.LoadResourcePicture(id, QStringLiteral("PICS"));
        picture.WriteBmpFile(path);
        picture.ReleasePicture();
    }
    return path;
}
