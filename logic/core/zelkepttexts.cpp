#include "zelkepttexts.h"

#include <QSet>
#include <QStringLiteral>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace ZELKeptTexts {

namespace {

// Static data holding `text`: a header like a literal's (a reference count
// that never counts), then the characters and a terminating null. Never freed.
QString staticCopy(const QString &text)
{
    const int length = text.size();
    const size_t chars = (size_t(length) + 1) * sizeof(QChar);
    void *block = std::malloc(sizeof(QStringData) + chars);
    if (!block)
        return text;
    const QArrayData header = Q_STATIC_STRING_DATA_HEADER_INITIALIZER_WITH_OFFSET(length, sizeof(QStringData));
    std::memcpy(block, &header, sizeof header);
    auto *data = static_cast<QStringData *>(block);
    std::memcpy(data->data(), text.utf16(), chars);
    return QString(QStringDataPtr{data});
}

struct Store
{
    std::mutex mutex;
    QSet<QString> texts;
    int chars = 0;
};

Store &store()
{
    static Store *const kept = new Store; // lives as long as the texts it hands out
    return *kept;
}

} // namespace

QString keep(const QString &text)
{
    if (isKept(text) || text.size() > kMaxLength)
        return text;
    Store &kept = store();
    std::lock_guard<std::mutex> lock(kept.mutex);
    const auto found = kept.texts.constFind(text);
    if (found != kept.texts.constEnd())
        return *found;
    if (kept.texts.size() >= kMaxTexts || kept.chars + text.size() > kMaxChars)
        return text;
    const QString copy = staticCopy(text);
    if (!isKept(copy))
        return text;
    kept.texts.insert(copy);
    kept.chars += copy.size();
    return copy;
}

bool isKept(const QString &text)
{
    return const_cast<QString &>(text).data_ptr()->ref.isStatic();
}

} // namespace ZELKeptTexts
