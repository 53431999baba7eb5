#pragma once
// Text crosses into Qt here: the program keeps bytes in std::string, windows
// show them decoded as UTF-8, or as Latin-1 when they are not valid UTF-8.

#include <QString>
#include <QStringDecoder>
#include <string>

namespace korvi {

inline QString ToQString(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (utf8.hasError()) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return text;
}

inline std::string ToStdString(const QString& text) {
    QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace korvi
