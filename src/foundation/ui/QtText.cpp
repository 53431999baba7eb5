/*
 * Decodes bytes into QString and encodes them back; bytes that took the Latin-1 path return
 * changed.
 */
#include "foundation/ui/QtText.h"

#include <QStringDecoder>

namespace korvi {

QString toQString(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(view);
    // The error shows only after decoding: a lone byte E9 fails, becomes U+00E9 here, and
    // fromQString writes C3 A9.
    if (utf8.hasError()) return QString::fromLatin1(view);
    return text;
}

std::string fromQString(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace korvi
