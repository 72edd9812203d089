// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/base/module_file.h"

#include <QFile>
#include <QHash>
#include <QLibrary>
#include <cstring>

#if defined(__ELF__)
#include <link.h>
#endif

namespace kelvaro {

namespace {

// A module cut short (by a disk that filled during an update, say) would be mapped beyond
// its end, and the loader would die of SIGBUS touching it. One whose parts do not all lie
// within the file is refused instead; anything else is left to the loader to judge.
bool cutShort(const QString& path) {
#if defined(__ELF__)
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    ElfW(Ehdr) header{};
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header))
        return true;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    if (qint64(header.e_phoff) + qint64(header.e_phnum) * qint64(sizeof(ElfW(Phdr))) > size)
        return true;
    file.seek(qint64(header.e_phoff));
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) part{};
        if (file.read(reinterpret_cast<char*>(&part), sizeof part) != qint64(sizeof part))
            return true;
        if (part.p_type == PT_LOAD && qint64(part.p_offset) + qint64(part.p_filesz) > size)
            return true;
    }
#else
    Q_UNUSED(path);
#endif
    return false;
}

} // namespace

QFunctionPointer moduleFunction(const QString& folder, const QString& module, const char* name,
                                QString* error) {
    // A QLibrary that goes leaves its library loaded; these are never deleted anyway.
    static QHash<QString, QLibrary*> loaded;
    const QString base = folder + QLatin1Char('/') + module;
    QLibrary*& library = loaded[base];
    if (!library)
        library = new QLibrary(base);
    if (!library->isLoaded()) {
        const QString file = base + QStringLiteral(".so");
        if (cutShort(file)) {
            if (error)
                *error =
                    QStringLiteral("The file %1 is cut short; install Kelvaro again.").arg(file);
            return nullptr;
        }
    }
    const QFunctionPointer function = library->resolve(name);
    if (!function && error)
        *error = library->errorString();
    return function;
}

} // namespace kelvaro
