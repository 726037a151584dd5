#include "SelectRoutines.h"

#include "IBSQL.h"
#include "IBTransaction.h"
#include "SelectReferences.h"

#include <QSet>
#include <array>

namespace {

// What a name may stand for where a select (or a routine's body) names it.
enum TReach { rRelation, rProcedure, rFunction, rPackage, rDomain, rCount };

QString Literal(const QString &text) {
  return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString LiteralList(const QSet<QString> &names) {
  QStringList literals;
  for (const QString &name : names)
    literals.append(Literal(name));
  return literals.join(u',');
}

// The source texts of the objects named, one row each: the text (null when the database holds none) and
// whether that is harmless: a legacy UDF, which runs outside the connection.
const std::array<const char *, rCount> SourceRows{
    // Views, then the computed columns of tables (a view's expression columns are in its own text).
    "select RDB$VIEW_SOURCE, 0 from RDB$RELATIONS where RDB$VIEW_BLR is not null and "
    "RDB$RELATION_NAME in (%1) union all select f.RDB$COMPUTED_SOURCE, 0 from RDB$RELATIONS t "
    "join RDB$RELATION_FIELDS r on r.RDB$RELATION_NAME = t.RDB$RELATION_NAME join RDB$FIELDS f on "
    "f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where t.RDB$VIEW_BLR is null and f.RDB$COMPUTED_BLR is not null "
    "and t.RDB$RELATION_NAME in (%1)",
    "select RDB$PROCEDURE_SOURCE, 0 from RDB$PROCEDURES where RDB$PACKAGE_NAME is null and "
    "RDB$PROCEDURE_NAME in (%1)",
    "select RDB$FUNCTION_SOURCE, iif(RDB$ENGINE_NAME is null and RDB$MODULE_NAME is not null, 1, 0) "
    "from RDB$FUNCTIONS where RDB$PACKAGE_NAME is null and RDB$FUNCTION_NAME in (%1)",
    "select RDB$PACKAGE_BODY_SOURCE, 0 from RDB$PACKAGES where RDB$PACKAGE_NAME in (%1)",
    "select RDB$VALIDATION_SOURCE, 0 from RDB$FIELDS where RDB$VALIDATION_BLR is not null and "
    "RDB$FIELD_NAME in (%1)",
};

// The names a text reaches, by what each may stand for, each name once over the whole walk.
class TReached {
public:
  void Add(const TSelectReferences &references) {
    for (const TObjectName &source : references.Sources) {
      Add(rRelation, source);
      Add(rProcedure, source);
    }
    for (const TObjectName &call : references.Calls) {
      Add(rFunction, call);
      Add(rProcedure, call); // EXECUTE PROCEDURE P(...) in a routine's body
    }
    for (const TObjectName &cast : references.Casts)
      Add(rDomain, cast);
  }
  // The query for the names not yet read, emptied; empty when there are none.
  QString TakeQuery() {
    QStringList parts;
    for (int reach = 0; reach < rCount; ++reach) {
      if (!FNew[reach].isEmpty())
        parts.append(QString::fromLatin1(SourceRows[reach]).arg(LiteralList(FNew[reach])));
      FNew[reach].clear();
    }
    return parts.join(QStringLiteral(" union all "));
  }

private:
  void Add(TReach reach, const TObjectName &name) {
    // A packaged routine: its package's body holds its text.
    if (!name.Package.isEmpty())
      reach = rPackage;
    const QString &key = name.Package.isEmpty() ? name.Name : name.Package;
    if (!FSeen[reach].contains(key)) {
      FSeen[reach].insert(key);
      FNew[reach].insert(key);
    }
  }

  std::array<QSet<QString>, rCount> FSeen, FNew;
};

} // namespace

bool TSelectRoutines::MayStepSequence(const QString &sql) {
  const TSelectReferences references = ScanSelect(sql);
  if (references.StepsSequence || references.SourceMissing)
    return true;
  TReached reached;
  reached.Add(references);
  for (QString text = reached.TakeQuery(); !text.isEmpty(); text = reached.TakeQuery()) {
    TIBSQL query;
    query.SetDatabase(FTransaction->DefaultDatabase());
    query.SetTransaction(FTransaction);
    query.SetParamCheck(false);
    query.SQL().SetText(text);
    for (query.ExecQuery(); !query.Eof(); query.Next()) {
      if (query.Fields(0).IsNull()) {
        if (query.Fields(1).AsInteger() == 1)
          continue;
        return true;
      }
      const TSelectReferences inner = ScanSelect(query.Fields(0).AsString());
      if (inner.StepsSequence || inner.RunsDynamicSql)
        return true;
      reached.Add(inner);
    }
  }
  return false;
}
