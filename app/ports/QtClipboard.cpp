/*
 * Reads, writes and clears the application clipboard's text, converting between std::string and
 * QString.
 */
#include "app/ports/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quillo {

std::string QtClipboard::AsText() { return QGuiApplication::clipboard()->text().toStdString(); }

void QtClipboard::SetAsText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void QtClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

}  // namespace quillo
