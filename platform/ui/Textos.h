#pragma once
// Texts between the data layer's UTF-8 strings and the widgets.

#include <QString>

#include <string>
#include <string_view>

namespace ui {

inline QString Q(const std::string& texto) { return QString::fromStdString(texto); }
inline QString Q(const char* texto) { return QString::fromUtf8(texto); }
inline QString Q(std::string_view texto) { return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())); }
inline std::string S(const QString& texto) { return texto.toStdString(); }

}  // namespace ui
