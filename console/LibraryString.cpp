#include "LibraryString.h"

#include <QByteArrayView>
#include <QStringDecoder>

QString LibraryString(std::string_view text)
{
    // Stateless: a sequence cut at the end is invalid, not held for more.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return QString::fromLatin1(bytes);
    return decoded;
}
