/*
 * Reads the default comparison-item list into a tree of groups, sub-groups and items, lays a
 * user's saved selection over it, writes that selection back, and derives the views the dialog
 * shows. The default list must be read first: loadPkListItemXml builds `tree`, and
 * loadPKListItemUserSavedXml only sets `visible` on items already in it. Saving writes every item,
 * while the visible list and the default ids go through forEachUsedItem, which skips a group's
 * sub-groups when the group has direct items; getVisibleFormulaTypes keeps the same rule in its
 * own loop. Both files sit under moduleDirectory()'s config folder, the user's part named by
 * getUserFolderName.
 */
#include "qdlgforge/pkdata/PkFormulaLists.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstring>
#include <string>

#include "EnvKit.h"
#include "datahub/CDataMgr.h"
#include "elementkit/ElementKit.h"
#include "files/RegularFile.h"
#include "qdlgforge/pkdata/PkDataCentre.h"
#include "qdlgforge/pkdata/PkModuleDirectory.h"

namespace {

// Log leads naming the manager routine each function here stands for; every log call in this file
// passes one of them.
const wchar_t kLoadListLead[] = L"[CStockPKDataManager][loadPkListItemXml]";
const wchar_t kLoadUserLead[] = L"[CStockPKDataManager][loadPKListItemUserSavedXml]";
const wchar_t kSaveUserLead[] = L"[CStockPKDataManager][savePkListItemUserDataXml]";
const wchar_t kUserFolderLead[] = L"[CStockPKDataManager][getUserFolderName]";

// A user's selection names each of at most 162 items once, some 50 bytes each.
constexpr long long kMostUserItemFileBytes = 1LL << 20;

// Paths and error texts are arguments, never formats.
void logText(const wchar_t* lead, const wchar_t* format, const QString& text) {
  // The temporary from toStdWString lives until the end of this full expression, so the c_str
  // pointer stays valid while the log reads it.
  WriteBusCommonLog(lead, format, text.toStdWString().c_str());
}

// Takes QFileDevice so that both the QFile of the default list and the QSaveFile of the user file
// can report their name and Qt's error text.
void logOpenFailed(const wchar_t* lead, const QFileDevice& file) {
  WriteBusCommonLog(lead, L"open file:%s failed, error code=%s", file.fileName().toStdWString().c_str(),
                    file.errorString().toStdWString().c_str());
}

// Moves a file that does not read to "<name>.corrupt-<yyyyMMdd-hhmmss>" (a number added when
// that name is taken), never over another file; logged either way.
void moveUnreadableFileAside(const QString& path) {
  // The time has one-second resolution, so two unreadable files in the same second share `base`;
  // the loop then tries base-2, base-3 and so on.
  const QString base =
      path + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  // At most 99 names: n=1 is base itself, n=2 is "base-2". A taken name moves on; a rename that
  // fails on a free name ends the loop and falls to the second log line.
  for (int n = 1; n < 100; ++n) {
    const QString aside = n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
    // QFile::rename refuses an existing target; checking first lets a taken name move on instead
    // of ending the loop.
    if (QFileInfo::exists(aside)) continue;
    if (QFile::rename(path, aside)) {
      logText(kLoadUserLead, L"the file does not read and is kept as %s; the defaults stand", aside);
      return;
    }
    break;
  }
  logText(kLoadUserLead, L"the file does not read and cannot be moved aside; the defaults stand: %s", path);
}

// A missing or non-numeric attribute reads as 0.
int intAttribute(const QXmlStreamAttributes& attributes, const char* name) {
  // value() is empty for a missing attribute and toInt gives 0 for empty or non-numeric text, so a
  // missing "visible" means hidden and a missing "id" means 0.
  return attributes.value(QLatin1String(name)).toString().toInt();
}

// The items a group is read through: its own when it has any, else its sub-groups' in order.
template <typename Tree, typename Visit>
void forEachUsedItem(Tree& tree, Visit visit) {
  // Tree may be const or not; auto& then binds const or mutable items, so the same walk serves the
  // visitor that sets `visible` and those that only read.
  for (auto& type : tree) {
    // A group with items [A] and a sub-group [B] visits A only; B is reached only when the group's
    // own list is empty.
    if (!type.items.isEmpty()) {
      for (auto& item : type.items) visit(item);
    } else {
      for (auto& sub : type.subTypes)
        for (auto& item : sub.items) visit(item);
    }
  }
}

}  // namespace

// cleanPath normalises separators and folds "." and ".." parts of the joined path.
QString pkDefaultFormulaListPath() {
  return QDir::cleanPath(
      QStringLiteral("%1/config/%2").arg(moduleDirectory(), QStringLiteral("StockPkFormulaList.xml")));
}

// `userFolder` is joined as it stands; a ".." or a slash in it would lead out of config/user,
// which getUserFolderName's checks keep out of the names it gives.
QString pkUserFormulaListPath(const QString& userFolder) {
  return QDir::cleanPath(QStringLiteral("%1/config/user/%2/%3")
                             .arg(moduleDirectory(), userFolder, QStringLiteral("StockPkFormulaListUserSaved.xml")));
}

QString getUserFolderName() {
  CComPtr<CDataMgr> dataMgr = pkDataCentre();
  if (!dataMgr) return QStringLiteral("guest");
  // fromStdString reads the id's bytes as UTF-8.
  const QString uid = QString::fromStdString(dataMgr->GetLogonSuccessUID(false));
  if (uid.isEmpty()) return QStringLiteral("guest");
  // The id becomes a folder name under config/user: nothing that climbs out or splits it.
  static const QRegularExpression usable(QStringLiteral("^[A-Za-z0-9_.@-]{1,64}$"));
  // The pattern admits "." and "..", which would name config/user itself or its parent, so they
  // are refused by name: "a.b@c" passes, "a/b" or a 65-character id does not.
  if (uid == QLatin1String(".") || uid == QLatin1String("..") || !usable.match(uid).hasMatch()) {
    logText(kUserFolderLead, L"the user id names no folder, guest is used: %s", uid);
    return QStringLiteral("guest");
  }
  return uid;
}

// Reads the current start element's attributes without moving the reader. A missing itemReqType
// gives 0 (quotes), not the struct's default 1. `visibleDefault` is set here from the file and
// nowhere else in this file.
void readFormulaItem(QXmlStreamReader& reader, FormulaItem& item) {
  const QXmlStreamAttributes attributes = reader.attributes();
  item.name = attributes.value(QLatin1String("name")).toString();
  item.reqType = attributes.value(QLatin1String("reqType")).toString();
  item.unit = attributes.value(QLatin1String("unit")).toString();
  item.visible = intAttribute(attributes, "visible") > 0;
  item.visibleDefault = item.visible;
  item.id = intAttribute(attributes, "id");
  item.itemReqType = intAttribute(attributes, "itemReqType");
  item.highLightType = intAttribute(attributes, "highLightType");
}

bool loadPkListItemXml(const QString& path, QVector<FormulaType>& tree, bool& highLightSel) {
  tree.clear();
  if (!QFileInfo::exists(path)) {
    logText(kLoadListLead, L"default config file not exists: %s", path);
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    logOpenFailed(kLoadListLead, file);
    return false;
  }

  QXmlStreamReader reader(&file);
  // The open group and sub-group; a group joins `tree` only at its end tag, so a file cut inside a
  // group loses that group, and items outside any group are dropped when the next group starts.
  FormulaType pendingType;
  FormulaSubType pendingSub;
  while (!reader.atEnd() && !reader.hasError()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    const QStringRef name = reader.name();
    if (token == QXmlStreamReader::StartElement) {
      if (name == QLatin1String("FormulaGlobalOption")) {
        // Set as soon as the element is met, so it stays changed even when the document breaks
        // later and false is returned.
        highLightSel = intAttribute(reader.attributes(), "highLightSel") > 0;
      } else if (name == QLatin1String("FormulaType")) {
        pendingType = FormulaType();
        pendingType.name = reader.attributes().value(QLatin1String("name")).toString();
      } else if (name == QLatin1String("FormulaSubType")) {
        pendingSub = FormulaSubType();
        pendingSub.name = reader.attributes().value(QLatin1String("name")).toString();
      } else if (name == QLatin1String("FormulaItem")) {
        FormulaItem item;
        readFormulaItem(reader, item);
        if (reader.hasError()) {
          WriteBusCommonLog(kLoadListLead, L"read formulaItem failed at line %lld",
                            static_cast<long long>(reader.lineNumber()));
          continue;
        }
        // An item goes to the open sub-group only when that has a name; items of an unnamed
        // sub-group, or after a sub-group closed, land in the group's own list, which then hides
        // its sub-groups from forEachUsedItem.
        if (!pendingSub.name.isEmpty()) pendingSub.items.append(item);
        else pendingType.items.append(item);
      }
    } else if (token == QXmlStreamReader::EndElement) {
      // End tags are matched by name alone; the resets keep items met between groups from joining
      // the group that closed.
      if (name == QLatin1String("FormulaType")) {
        tree.append(pendingType);
        pendingType = FormulaType();
      } else if (name == QLatin1String("FormulaSubType")) {
        pendingType.subTypes.append(pendingSub);
        pendingSub = FormulaSubType();
      }
    }
  }
  if (reader.hasError())
    WriteBusCommonLog(kLoadListLead, L"xml error at line %lld: %s", static_cast<long long>(reader.lineNumber()),
                      reader.errorString().toStdWString().c_str());
  file.close();
  // False for any XML error, including a premature end from a cut file; `tree` then holds the
  // groups closed before it.
  return !reader.hasError();
}

bool loadPKListItemUserSavedXml(const QString& path, QVector<FormulaType>& tree, bool& highLightSel) {
  // Only a regular file is read (files/RegularFile.h): a FIFO in its place would hold the
  // dialog's thread for ever, a link to a device would feed it without end.
  std::string bytes;
  int error = 0;
  // The read is bounded by 1 MiB; `error` is used, through strerror, only for FAILED.
  switch (ReadRegularFile(QFile::encodeName(path).toStdString(), kMostUserItemFileBytes, bytes, error)) {
    // A missing file is a success: the defaults already in `tree` stand.
    case RegularFileRead::NONE: logText(kLoadUserLead, L"file not exists: %s", path); return true;
    case RegularFileRead::FAILED:
      WriteBusCommonLog(kLoadUserLead, L"open file:%s failed, error code=%s", path.toStdWString().c_str(),
                        QString::fromLocal8Bit(std::strerror(error)).toStdWString().c_str());
      return false;
    case RegularFileRead::NOT_A_FILE:
    // A non-file or an oversized file is moved aside like a garbled one, so the same name is free
    // for the next save.
    case RegularFileRead::OVERSIZED:
      logText(kLoadUserLead, L"the name holds no regular file of an item list's size: %s", path);
      moveUnreadableFileAside(path);
      return false;
    case RegularFileRead::READ: break;
  }

  // Parsed from the bytes in memory, so the path is not read again after the bounded read.
  QXmlStreamReader reader(QByteArray::fromStdString(bytes));
  // Results collect in locals and reach `highLightSel` and `tree` only after the whole file parsed
  // without error, so a broken file changes neither.
  QMap<int, bool> selection;
  bool highLight = highLightSel;
  while (!reader.atEnd() && !reader.hasError()) {
    // Only start elements count; the root name and nesting are not checked, so a FormulaItem at
    // any depth is read.
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    if (reader.name() == QLatin1String("FormulaGlobalOption")) {
      highLight = intAttribute(attributes, "highLightSel") > 0;
    } else if (reader.name() == QLatin1String("FormulaItem") && intAttribute(attributes, "visible") > 0) {
      selection.insert(intAttribute(attributes, "id"), true);
    }
  }
  // An empty, cut or garbled file would hide every item it failed to name: it counts as
  // missing, and its bytes are kept beside it for the user.
  if (reader.hasError()) {
    WriteBusCommonLog(kLoadUserLead, L"xml error at line %lld: %s", static_cast<long long>(reader.lineNumber()),
                      reader.errorString().toStdWString().c_str());
    moveUnreadableFileAside(path);
    return false;
  }
  highLightSel = highLight;
  applyUserSavedFormulaItems(tree, selection);
  return true;
}

// remove returns 1 the first time an id is met and 0 after, so of two items sharing id 10005 only
// the first in tree order is shown; the map is a copy, so removals stay inside this call.
void applyUserSavedFormulaItems(QVector<FormulaType>& tree, QMap<int, bool> selection) {
  forEachUsedItem(tree, [&selection](FormulaItem& item) { item.visible = selection.remove(item.id) > 0; });
}

// Only id and visible are written; name, unit and kind come from the default list each time the
// file is read back.
void writeFormulaItem(QXmlStreamWriter& writer, const FormulaItem& item) {
  writer.writeEmptyElement(QStringLiteral("FormulaItem"));
  writer.writeAttribute(QStringLiteral("id"), QString::number(item.id));
  writer.writeAttribute(QStringLiteral("visible"), item.visible ? QStringLiteral("1") : QStringLiteral("0"));
}

bool savePkListItemUserDataXml(const QString& path, const QVector<FormulaType>& tree, bool highLightSel) {
  if (tree.isEmpty()) return false;  // never replace a user's file with an empty one
  const QString folder = QFileInfo(path).absolutePath();
  // mkpath also succeeds when the folder exists, so only a failure to create stops the save.
  if (!QDir().mkpath(folder)) {
    logText(kSaveUserLead, L"Create config dir failed: %s", folder);
    return false;
  }
  // The document is made in memory, written beside the old file and renamed over it only when
  // every byte was written: a full disk or a crash keeps the old file whole.
  QByteArray document;
  QXmlStreamWriter writer(&document);
  writer.setAutoFormatting(true);
  writer.setAutoFormattingIndent(2);
  writer.writeStartDocument(QStringLiteral("1.0"));
  writer.writeStartElement(QStringLiteral("Root"));
  writer.writeEmptyElement(QStringLiteral("FormulaGlobalOption"));
  writer.writeAttribute(QStringLiteral("highLightSel"), highLightSel ? QStringLiteral("1") : QStringLiteral("0"));
  // Every item is written, direct items then sub-groups' items, including those forEachUsedItem
  // skips, so each keeps its visibility through a save and load.
  for (const FormulaType& type : tree) {
    for (const FormulaItem& item : type.items) writeFormulaItem(writer, item);
    for (const FormulaSubType& sub : type.subTypes)
      for (const FormulaItem& item : sub.items) writeFormulaItem(writer, item);
  }
  writer.writeEndElement();
  writer.writeEndDocument();

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
    logOpenFailed(kSaveUserLead, file);
    return false;
  }
  // A short write (the disk filled up) is a failure even when the device reports none.
  if (file.write(document) != document.size() || !file.flush()) {
    // cancelWriting makes the commit below fail, so a short write and a failed commit share one
    // log line and the old file stays.
    file.cancelWriting();
  }
  if (!file.commit()) {
    WriteBusCommonLog(kSaveUserLead, L"write file:%s failed, error code=%s", path.toStdWString().c_str(),
                      file.errorString().toStdWString().c_str());
    return false;
  }
  return true;
}

void buildVisibleFormulaList(const QVector<FormulaType>& tree, QVector<FormulaItem>& out) {
  out.clear();
  forEachUsedItem(tree, [&out](const FormulaItem& item) {
    if (item.visible) out.append(item);
  });
}

// A kind-2 item lands in both quote and normal; for a repeated id, insert keeps the last item in
// `visible` order.
void buildFormulaKindMaps(const QVector<FormulaItem>& visible, QMap<int, FormulaItem>& quote,
                          QMap<int, FormulaItem>& normal, QMap<int, FormulaItem>& finance) {
  quote.clear();
  normal.clear();
  finance.clear();
  for (const FormulaItem& item : visible) {
    if (item.itemReqType == 0 || item.itemReqType == 2) quote.insert(item.id, item);
    if (item.itemReqType == 1 || item.itemReqType == 2) normal.insert(item.id, item);
    if (item.itemReqType == 3) finance.insert(item.id, item);
  }
}

// A group with direct items keeps only those, its sub-groups dropped; a group of sub-groups keeps
// each one, even when none of its items is visible.
void getVisibleFormulaTypes(const QVector<FormulaType>& tree, QVector<FormulaType>& out) {
  out.clear();
  auto visibleOf = [](const QVector<FormulaItem>& items) {
    QVector<FormulaItem> shown;
    for (const FormulaItem& item : items)
      if (item.visible) shown.append(item);
    return shown;
  };
  for (const FormulaType& type : tree) {
    FormulaType copy;
    copy.name = type.name;
    if (!type.items.isEmpty()) {
      copy.items = visibleOf(type.items);
    } else {
      for (const FormulaSubType& sub : type.subTypes) copy.subTypes.append({sub.name, visibleOf(sub.items)});
    }
    out.append(copy);
  }
}

// `out` is not cleared, so ids follow whatever it already holds; the answer is always true.
bool getDefaultFormulaItems(const QVector<FormulaType>& tree, QVector<int>& out) {
  forEachUsedItem(tree, [&out](const FormulaItem& item) {
    if (item.visibleDefault) out.append(item.id);
  });
  return true;
}
