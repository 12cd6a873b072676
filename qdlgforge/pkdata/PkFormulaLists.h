// The comparison-item files and the views of the item tree. The PK data manager keeps the tree,
// the visible list, the kind maps and the highlight switch as its members and calls these with
// them; they touch nothing else, so they run on any tree and any file.
//
// Default list (config/StockPkFormulaList.xml of the installation): start and end tags in
// document order, any root name; "FormulaGlobalOption" (highLightSel), "FormulaType" (name),
// "FormulaSubType" (name), "FormulaItem" (name, reqType, unit, visible, id, itemReqType,
// highLightType). User file (config/user/<user>/StockPkFormulaListUserSaved.xml): "Root" with
// "FormulaGlobalOption" and one "FormulaItem" (id, visible) for every item of the tree.
#pragma once

#include <QMap>
#include <QString>
#include <QVector>

#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdata/PkFormulaRecords.h"

class QXmlStreamReader;
class QXmlStreamWriter;

// The installation's default list and the user file of `userFolder`, both under
// moduleDirectory()'s "config" folder, cleaned.
QDLGFORGE_EXPORT QString pkDefaultFormulaListPath();
QDLGFORGE_EXPORT QString pkUserFormulaListPath(const QString& userFolder);

// The logon user id of the market-data centre in the environment, as a folder name. "guest"
// without an id, centre or environment, and for an id that could name another folder (not
// 1 to 64 of A-Z a-z 0-9 _ . @ -, or "." or ".."), which is logged.
QDLGFORGE_EXPORT QString getUserFolderName();

// Reads the default list at `path` into `tree` (emptied first); FormulaGlobalOption sets
// `highLightSel`. True when read to its end without an XML error; groups completed before an
// error stay. Logged: a missing or unopenable file, an item whose element broke.
QDLGFORGE_EXPORT bool loadPkListItemXml(const QString& path, QVector<FormulaType>& tree, bool& highLightSel);
QDLGFORGE_EXPORT void readFormulaItem(QXmlStreamReader& reader, FormulaItem& item);

// Reads the user file at `path` and applies its selection to `tree`. A missing file changes
// nothing and answers true. One that cannot be opened, or does not read as XML (empty, cut,
// garbled), changes nothing either and answers false; the latter is moved aside as
// "<path>.corrupt-<time>" (logged).
QDLGFORGE_EXPORT bool loadPKListItemUserSavedXml(const QString& path, QVector<FormulaType>& tree, bool& highLightSel);

// Shows the items the selection names (each id once, the first in tree order) and hides the
// rest; `visibleDefault` stays.
QDLGFORGE_EXPORT void applyUserSavedFormulaItems(QVector<FormulaType>& tree, QMap<int, bool> selection);

// Writes the user file at `path` whole or not at all (the old file stays on any failure,
// logged). False for an empty tree, without touching the disk.
QDLGFORGE_EXPORT bool savePkListItemUserDataXml(const QString& path, const QVector<FormulaType>& tree,
                                                bool highLightSel);
QDLGFORGE_EXPORT void writeFormulaItem(QXmlStreamWriter& writer, const FormulaItem& item);

// The visible items in tree order.
QDLGFORGE_EXPORT void buildVisibleFormulaList(const QVector<FormulaType>& tree, QVector<FormulaItem>& out);
// The visible items by kind: 0 quote, 1 normal, 2 both, 3 finance, others none.
QDLGFORGE_EXPORT void buildFormulaKindMaps(const QVector<FormulaItem>& visible, QMap<int, FormulaItem>& quote,
                                           QMap<int, FormulaItem>& normal, QMap<int, FormulaItem>& finance);
// The tree with only its visible items; every group and sub-group stays.
QDLGFORGE_EXPORT void getVisibleFormulaTypes(const QVector<FormulaType>& tree, QVector<FormulaType>& out);
// Appends the ids of the items visible by default, in the visible list's order.
QDLGFORGE_EXPORT bool getDefaultFormulaItems(const QVector<FormulaType>& tree, QVector<int>& out);
