// Build-time generator of the SPED record types.
//
// Reads one layout table (the format is described at the top of the table
// files, e.g. taxfiles/efd/SpedFiscal.txt) and writes, per block, a header
// with the record classes, their lists and the block class, and a source
// with the New operations, the line builders and the list writers.
//
//   RecordGenerator <table> <output folder> <include prefix> <block>...
//
// A table with a "component" line also gets Arquivo.gen.cpp: the file
// component's WriteBloco_<x> operations, in the order of its "write" lines.
//
// The blocks named on the command line must be exactly the blocks of the
// table, so that the build knows every file it produces.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A condition under which a record or field is written. ParseGate fills the terms in table order
// and GateExpr joins them with &&; no terms means that it is written without a test.
struct Gate {
  std::vector<std::string> terms;  // each a C++ condition
  bool Empty() const { return terms.empty(); }
};

// One indented line of the table. Its type decides the C++ member that Header declares, and its
// code decides the statement that FieldExpr emits for it.
struct Field {
  std::string name, type, code;
  Gate gate;
  bool required = false;  // an empty field is reported
  int maximum = 0;        // most characters of a text, reported beyond
  // Table line, kept so that errors found later, while code is being generated, can still point at
  // it.
  int line = 0;
};

// Where a record lives. Own, Open and Close are objects that the block holds by pointer, Single
// belongs to its parent record, and List is a repeated record held by its parent or by the block.
enum class Place { Own, Open, Close, Single, List };

// One record line with its options, followed by its fields. Relations to other records are stored
// as codes rather than pointers, so they stay valid when the whole table is copied into the
// Generator.
struct Record {
  std::string code, block;
  Place place = Place::Own;
  std::string parent;  // code of the parent, "block" for a list the block owns
  Gate gate;
  bool check = false, filter = false, filterParent = false, parentCheck = false, listCheck = false, checkHook = false;
  bool parentChain = false;  // parent-check=all: every level of parents
  bool resume = false, consume = false, optional = false;
  bool pairMessages = false;  // parent-check=chain: the message names each record and its parent
  std::string ind;                        // open record: its own indicator field instead of IND_MOV
  bool treeAlways = false;                // open record: children written whatever the indicator
  std::string doc;                        // routine naming the document the record and its children belong to
  std::string hooks;                      // "", own, list, line, on
  std::string newName;                    // name of the New operation; "-" for none
  std::string locate, locatePosText, locatePosCode;
  bool locateManual = false;
  std::string in;                         // own record written by this record's writer
  std::string direct;                     // child whose lines WriteDireto<code> takes apart
  // Added to the closing record's line count, on top of the closing line itself.
  int plus = 0;
  // Field and enumerator pairs that the record's constructor assigns.
  std::vector<std::pair<std::string, std::string>> starts;
  std::vector<Field> fields;
  std::vector<std::string> children;      // in table order
  int index = 0;                          // position in the block's codes
  int line = 0;
};

// A block's options and the codes of its records. The order of the codes gives the record indexes,
// the order of the kCodes array and the order in which the block's own records are written.
struct Block {
  std::string name;
  bool ref0 = false, portions = false, events = false, checks = false;
  std::vector<std::string> records;  // table order
  std::vector<std::string> state;    // members the hand-written behaviour keeps
  std::string base = "taxfiles::TFiscSPED";  // a hand-written base derives from it
};

// A block as the file component writes it (a "write" line).
struct BlockWrite {
  std::string block;
  // Whole writes the block in one call, Portions lets it grow over several calls until it is
  // closed, and Closing goes through WriteBloco9.
  enum class Mode { Whole, Portions, Closing } mode = Mode::Whole;
  std::vector<std::string> gate;  // conditions on the component (DT_INI(), hook routines)
  int line = 0;
};

// The file component named by the table. An empty cls means that there is none, and main then
// writes no Arquivo.gen.cpp.
struct Component {
  std::string cls, header;
  bool chained = false;  // each block writes the ones before it first
  std::string end;       // routine run once block 9 is written
  std::vector<BlockWrite> writes;
};

// Everything Parse reads, filled from top to bottom. Blocks keep table order, while records sit in
// one map keyed by code, so a code has to be unique across the whole table and not just within its
// block.
struct Table {
  Component component;
  std::string ns, exceptionClass, exceptionHeader;
  std::vector<std::string> includes;
  // The two enumerators compared with, or assigned to, the opening record's indicator; the table's
  // open line may replace these defaults.
  std::string openBase, movEnum, movMember = "imComDados", movEmpty = "imSemDados";
  std::string recordPrefix = "TRegistro";
  // An empty versionEnum means that the table has no layout versions: version gates are then
  // refused and Versao() is not generated.
  std::string versionEnum, versionField, versionRecord;
  std::vector<Block> blocks;
  std::map<std::string, Record> records;
};

// Stops the generator with a message in the form file:line: text, which main prints before it
// returns 1. Some callers end with this call and have no return value after it, so it must not
// return.
[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) {
  throw std::runtime_error(file + ":" + std::to_string(line) + ": " + message);
}

// Splits at blanks, so a token cannot hold one: a quoted text or mask in the table has to be
// written without blanks.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string token;
  while (in >> token) out.push_back(token);
  return out;
}

// Days since 1899-12-30 of a YYYY-MM-DD date.
long Serial(const std::string& text, const std::string& file, int line) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
    Fail(file, line, "bad date " + text);
  // The year is counted from March, so January and February belong to the year before and the leap
  // day falls at the end. For 2020-01-01 this gives year 2019, era 5, year of era 19 and day of
  // year 306.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // Days into the 400-year era, with leap days added and the century exceptions taken out: 19 *
  // 365 + 4 - 0 + 306 = 7245 for 2020-01-01.
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01. The example goes on as 5 * 146097
  // + 7245 - 719468 = 18262.
  const long days1970 = era * 146097 + doe - 719468;
  // Moves the origin from 1970-01-01 back to 1899-12-30, so 2020-01-01 ends as 43831.
  return days1970 + 25569;
}

// Turns a gate text into C++ conditions, one for each term between & signs. From
// ini>=2020-01-01&hook:Usa come DT_INI >= rtl::TDateTime(43831) and Usa(). The date is worked out
// here, so the generated code compares plain day numbers.
Gate ParseGate(const std::string& text, const Table& table, const std::string& file, int line) {
  Gate gate;
  std::stringstream in(text);
  std::string term;
  while (std::getline(in, term, '&')) {
    if (term.rfind("ini>=", 0) == 0) {
      gate.terms.push_back("DT_INI >= rtl::TDateTime(" + std::to_string(Serial(term.substr(5), file, line)) + ")");
    } else if (term.rfind("ini<", 0) == 0) {
      gate.terms.push_back("DT_INI < rtl::TDateTime(" + std::to_string(Serial(term.substr(4), file, line)) + ")");
    } else if (term.rfind("ver", 0) == 0) {
      std::string op, member;
      // The two-character operators are tried first; otherwise ver>=X would be read as > with a
      // member named =X.
      if (term.rfind("ver>=", 0) == 0 || term.rfind("ver<=", 0) == 0) {
        op = term.substr(3, 2);
        member = term.substr(5);
      } else if (term.rfind("ver>", 0) == 0 || term.rfind("ver<", 0) == 0) {
        op = term.substr(3, 1);
        member = term.substr(4);
      } else {
        Fail(file, line, "bad version gate " + term);
      }
      // The version line has to stand above the first gate that uses it, because the table is read
      // in one pass.
      if (table.versionEnum.empty()) Fail(file, line, "version gate without a version line");
      gate.terms.push_back("Versao() " + op + " " + table.versionEnum + "::" + member);
    } else if (term.rfind("hook:", 0) == 0) {
      gate.terms.push_back(term.substr(5) + "()");
    } else {
      Fail(file, line, "bad gate " + term);
    }
  }
  return gate;
}

// An empty gate gives an empty string, which is no condition in C++, so callers test Empty()
// before they emit an if.
std::string GateExpr(const Gate& gate) {
  std::string out;
  for (const auto& t : gate.terms) out += (out.empty() ? "" : " && ") + t;
  return out;
}

// Picks out the terms that came from hook:, so that Header can declare them as methods. They are
// recognised by shape, a name ending in () without a blank. Versao() >= X::v holds blanks, and
// DT_INI < rtl::TDateTime(43831) does not end in (), so neither is taken.
std::vector<std::string> HookGates(const Gate& gate) {
  std::vector<std::string> out;
  for (const auto& t : gate.terms) {
    if (t.size() > 2 && t.compare(t.size() - 2, 2, "()") == 0 && t.find(' ') == std::string::npos)
      out.push_back(t.substr(0, t.size() - 2));
  }
  return out;
}

// Reads the table line by line and checks it on the way. An indented line is a field of the latest
// record; other lines start with a keyword. A block, parent, version or component has to stand
// above the lines that refer to it. Rules that depend on lines further down, such as those on the
// children of a resumed list, wait until the loop has ended.
Table Parse(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file);
  Table table;
  // Both point into the table being built. The block pointer is renewed at each push_back, which
  // may move the blocks, and a record pointer stays valid because map nodes do not move.
  Block* block = nullptr;
  Record* record = nullptr;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (const auto hash = text.find('#'); hash != std::string::npos) {
      // A quoted mask may hold "#": only a "#" that starts the line or follows a blank begins a comment.
      bool comment = hash == 0 || text[hash - 1] == ' ' || text[hash - 1] == '\t';
      // Just the first # is looked at, and a quote before it rules a comment out. A field line
      // with a quoted mask or text therefore cannot end in a comment: the # would be read as an
      // option and refused.
      if (comment && text.find('"') != std::string::npos && text.find('"') < hash) comment = false;
      if (comment) text.erase(hash);
    }
    const auto tokens = Tokens(text);
    if (tokens.empty()) continue;
    // A line that has a token is not empty, so its first character can be read.
    const bool indented = text[0] == ' ' || text[0] == '\t';
    const std::string& key = tokens[0];
    if (indented) {
      if (!record) Fail(file, line, "field outside a record");
      if (tokens.size() < 3) Fail(file, line, "a field needs a name, a type and a code");
      Field f{tokens[0], tokens[1], tokens[2], {}, false, 0, line};
      // The quotes stay in the code, since FieldExpr pastes it into the source as a C++ string
      // literal.
      if (f.type == "const" && (f.code.size() < 2 || f.code.front() != '"' || f.code.back() != '"'))
        Fail(file, line, "a const field takes its quoted text");
      for (std::size_t i = 3; i < tokens.size(); ++i) {
        if (tokens[i].rfind("gate=", 0) == 0) {
          f.gate = ParseGate(tokens[i].substr(5), table, file, line);
        } else if (tokens[i] == "req") {
          f.required = true;
        } else if (tokens[i].rfind("max=", 0) == 0) {
          f.maximum = std::stoi(tokens[i].substr(4));
        } else {
          Fail(file, line, "unknown field option " + tokens[i]);
        }
      }
      record->fields.push_back(f);
    } else if (key == "file") {
      if (tokens.size() != 4) Fail(file, line, "file <namespace> <exception> <exception header>");
      table.ns = tokens[1];
      table.exceptionClass = tokens[2];
      table.exceptionHeader = tokens[3];
    } else if (key == "component") {
      if (tokens.size() < 4 || (tokens[3] != "chained" && tokens[3] != "apart"))
        Fail(file, line, "component <class> <header> chained|apart [end=<routine>]");
      table.component.cls = tokens[1];
      table.component.header = tokens[2];
      table.component.chained = tokens[3] == "chained";
      for (std::size_t i = 4; i < tokens.size(); ++i) {
        if (tokens[i].rfind("end=", 0) != 0) Fail(file, line, "unknown component option " + tokens[i]);
        table.component.end = tokens[i].substr(4);
      }
    } else if (key == "write") {
      if (table.component.cls.empty()) Fail(file, line, "write before the component line");
      if (tokens.size() < 3) Fail(file, line, "write <block> whole|portions|closing [gate=<cond>]");
      BlockWrite w;
      w.block = tokens[1];
      w.line = line;
      if (tokens[2] == "whole") w.mode = BlockWrite::Mode::Whole;
      else if (tokens[2] == "portions") w.mode = BlockWrite::Mode::Portions;
      else if (tokens[2] == "closing") w.mode = BlockWrite::Mode::Closing;
      else Fail(file, line, "whole, portions or closing");
      for (std::size_t i = 3; i < tokens.size(); ++i) {
        if (tokens[i].rfind("gate=", 0) != 0) Fail(file, line, "unknown write option " + tokens[i]);
        // The component's own period and routines.
        for (std::string term : ParseGate(tokens[i].substr(5), table, file, line).terms) {
          // ParseGate writes the period as the blocks see it, a member named DT_INI, whereas the
          // component reads it through a call. Replacing the first six characters turns DT_INI >=
          // into DT_INI() >=; other terms stay as they are.
          if (term.rfind("DT_INI ", 0) == 0) term.replace(0, 6, "DT_INI()");
          w.gate.push_back(term);
        }
      }
      table.component.writes.push_back(w);
    } else if (key == "include") {
      table.includes.push_back(tokens.at(1));
    } else if (key == "open") {
      if (tokens.size() < 3 || tokens.size() > 5)
        Fail(file, line, "open <base class> <IND_MOV enumeration> [<member with data> [<member without data>]]");
      table.openBase = tokens[1];
      table.movEnum = tokens[2];
      if (tokens.size() >= 4) table.movMember = tokens[3];
      if (tokens.size() == 5) table.movEmpty = tokens[4];
    } else if (key == "prefix") {
      if (tokens.size() != 2) Fail(file, line, "prefix <record class prefix>");
      table.recordPrefix = tokens[1];
    } else if (key == "version") {
      if (tokens.size() != 4) Fail(file, line, "version <enumeration> <field> <record>");
      table.versionEnum = tokens[1];
      table.versionField = tokens[2];
      table.versionRecord = tokens[3];
    } else if (key == "block") {
      table.blocks.push_back(Block{tokens.at(1), false, false, false, false, {}, {}, "taxfiles::TFiscSPED"});
      block = &table.blocks.back();
      // A field line directly after a block line now fails, instead of joining the last record of
      // the block before.
      record = nullptr;
      for (std::size_t i = 2; i < tokens.size(); ++i) {
        if (tokens[i] == "ref0") block->ref0 = true;
        else if (tokens[i] == "portions") block->portions = true;
        else if (tokens[i] == "events") block->events = true;
        else if (tokens[i] == "checks") block->checks = true;
        else if (tokens[i].rfind("base=", 0) == 0) block->base = tokens[i].substr(5);
        else Fail(file, line, "unknown block option " + tokens[i]);
      }
    } else if (key == "state") {
      if (!block) Fail(file, line, "state outside a block");
      // The rest of the line is kept word for word with its leading blank; Header puts one more
      // blank in front to reach the indent of a member.
      block->state.push_back(text.substr(text.find("state") + 5));
    } else if (key == "record") {
      if (!block) Fail(file, line, "record outside a block");
      if (tokens.size() < 3) Fail(file, line, "record <code> <place>");
      Record r;
      r.code = tokens[1];
      r.block = block->name;
      r.line = line;
      const std::string& place = tokens[2];
      if (place == "own") r.place = Place::Own;
      else if (place == "open") r.place = Place::Open;
      else if (place == "close") r.place = Place::Close;
      else if (place.rfind("single:", 0) == 0) { r.place = Place::Single; r.parent = place.substr(7); }
      else if (place.rfind("list:", 0) == 0) { r.place = Place::List; r.parent = place.substr(5); }
      else Fail(file, line, "unknown place " + place);
      // The order of the tests matters where one option is the prefix of another: locate=manual
      // must be tried before locate=, or manual would be taken for a field name.
      for (std::size_t i = 3; i < tokens.size(); ++i) {
        const std::string& o = tokens[i];
        if (o == "check") r.check = true;
        else if (o == "filter") r.filter = true;
        else if (o == "filter=parent") r.filter = r.filterParent = true;
        else if (o == "resume") r.resume = true;
        else if (o == "consume") r.consume = true;
        else if (o == "optional") r.optional = true;
        else if (o == "parent-check") r.parentCheck = true;
        else if (o == "parent-check=all") r.parentCheck = r.parentChain = true;
        else if (o == "list-check") r.listCheck = true;
        else if (o == "check-hook") r.checkHook = true;
        else if (o.rfind("new=", 0) == 0) r.newName = o.substr(4);
        else if (o == "parent-check=chain") r.parentCheck = r.parentChain = r.pairMessages = true;
        else if (o.rfind("ind=", 0) == 0) r.ind = o.substr(4);
        else if (o == "tree=always") r.treeAlways = true;
        else if (o.rfind("gate=", 0) == 0) r.gate = ParseGate(o.substr(5), table, file, line);
        else if (o.rfind("hooks=", 0) == 0) r.hooks = o.substr(6);
        else if (o.rfind("doc=", 0) == 0) r.doc = o.substr(4);
        else if (o == "locate=manual") r.locateManual = true;
        else if (o.rfind("locate=", 0) == 0) r.locate = o.substr(7);
        else if (o.rfind("locate-pos=", 0) == 0) {
          // The text field stands before the comma and the code field after it. They are the two
          // members between which the generated search chooses by ABuscaTxt.
          const auto v = o.substr(11);
          const auto comma = v.find(',');
          if (comma == std::string::npos) Fail(file, line, "locate-pos=<text field>,<code field>");
          r.locatePosText = v.substr(0, comma);
          r.locatePosCode = v.substr(comma + 1);
        } else if (o.rfind("in=", 0) == 0) r.in = o.substr(3);
        else if (o.rfind("direct=", 0) == 0) r.direct = o.substr(7);
        else if (o.rfind("plus=", 0) == 0) r.plus = std::stoi(o.substr(5));
        else if (o.rfind("start=", 0) == 0) {
          // start=CAMPO:valor becomes CAMPO = decltype(CAMPO)::valor in the record's constructor.
          const auto v = o.substr(6);
          const auto colon = v.find(':');
          if (colon == std::string::npos) Fail(file, line, "start=<field>:<value>");
          r.starts.push_back({v.substr(0, colon), v.substr(colon + 1)});
        } else Fail(file, line, "unknown record option " + o);
      }
      if (!r.hooks.empty() && r.hooks != "own" && r.hooks != "list" && r.hooks != "line" && r.hooks != "on")
        Fail(file, line, "hooks=own|list|line|on");
      if ((r.listCheck || r.checkHook) && r.place != Place::List) Fail(file, line, "list-check and check-hook need a list");
      if (table.records.count(r.code)) Fail(file, line, "record " + r.code + " twice");
      if ((r.resume || r.consume) && r.place != Place::List) Fail(file, line, "resume and consume are for lists");
      // WriteResumed has no place for hooks or a filter, so they are refused here rather than
      // dropped without a word.
      if (r.resume && (!r.hooks.empty() || r.filter || !r.gate.Empty()))
        Fail(file, line, "a resumed list takes no hooks, filter or gate");
      if (r.optional && r.place != Place::Single) Fail(file, line, "optional is for single records");
      // The document is named by WriteBody, and resumed lists, opening records and closing records
      // are written without it.
      if (!r.doc.empty() && (r.resume || r.place == Place::Open || r.place == Place::Close))
        Fail(file, line, "doc is for records written one by one");
      if ((!r.ind.empty() || r.treeAlways) && r.place != Place::Open) Fail(file, line, "ind and tree are for opening records");
      if (r.filterParent && (r.parent.empty() || r.parent == "block")) Fail(file, line, "filter=parent needs a parent record");
      if (r.place == Place::Single || r.place == Place::List) {
        if (r.parent != "block") {
          // Header relies on parents coming first: walking the records backwards then declares the
          // children before the parents that hold them as members.
          auto p = table.records.find(r.parent);
          if (p == table.records.end() || p->second.block != r.block)
            Fail(file, line, "parent " + r.parent + " must come earlier in the same block");
          // Obj reaches children with dots, a path that would not pass through the pointer holding
          // an optional record.
          if (p->second.optional) Fail(file, line, "an optional record has no children");
          p->second.children.push_back(r.code);
        }
      }
      // This position is the record's number in EmitLine, EscreveLinha and CountOf. Source lists
      // the codes in kCodes in the same order, and the two must stay in step.
      r.index = static_cast<int>(block->records.size());
      block->records.push_back(r.code);
      // Stored by copy. From here on the fields go to the stored record through the pointer, and
      // children read later are added to it through the map.
      table.records[r.code] = r;
      record = &table.records[r.code];
    } else {
      Fail(file, line, "unknown line " + key);
    }
  }
  // The checks from here on need complete records, whose fields and children come after the record
  // line itself.
  for (const auto& [code, r] : table.records) {
    if (r.ind.empty()) continue;
    const std::string& ind = r.ind;
    const bool declared = std::any_of(r.fields.begin(), r.fields.end(), [&](const Field& f) { return f.name == ind; });
    if (!declared) Fail(file, r.line, "the indicator " + r.ind + " of " + code + " must be one of its fields");
  }
  // A record written at once states its line and its children's plainly.
  for (const auto& [code, r] : table.records) {
    if (r.direct.empty()) continue;
    if (r.place != Place::List || !r.hooks.empty() || r.filter || !r.gate.Empty() || r.resume)
      Fail(file, r.line, "direct is for a list without hooks, filter, gate or resume");
    const auto c = table.records.find(r.direct);
    if (c == table.records.end() || c->second.parent != code || c->second.place != Place::List)
      Fail(file, r.line, "direct=" + r.direct + " must be a list under " + code);
    const Record& k = c->second;
    // WriteDireto goes straight to the child's line, so a hook, filter, check or grandchild would
    // be passed over there.
    if (!k.hooks.empty() || k.filter || k.check || k.checkHook || !k.gate.Empty() || !k.children.empty() ||
        !k.doc.empty())
      Fail(file, r.line, "the direct child " + k.code + " takes no hooks, filter, check, gate, doc or children");
  }
  // A resumed list writes its children again for later calls, so every child
  // must be a list that empties itself once written.
  for (const auto& [code, r] : table.records) {
    if (!r.resume) continue;
    for (const auto& child : r.children) {
      const Record& c = table.records.at(child);
      if (c.place != Place::List || !c.consume) Fail(file, r.line, "the children of resumed " + code + " must be consumed lists");
    }
  }
  return table;
}

// ---------------------------------------------------------------------------

std::string CppType(const std::string& type) {
  // Maps the table's type words to member types. An unknown word passes through as the name of an
  // enumeration, so a misspelt type shows up when the generated header is compiled.
  if (type == "text") return "std::string";
  if (type == "int") return "int";
  if (type == "double") return "double";
  if (type == "currency") return "rtl::Currency";
  if (type == "date") return "rtl::TDateTime";
  if (type == "variant") return "rtl::Variant";
  return type;  // an enumeration
}

// Gives numbers and enumerations a defined start; {} makes an enumeration start with the value 0.
// The remaining types are left to their default constructors.
std::string DefaultInit(const std::string& type) {
  if (type == "int") return " = 0";
  if (type == "double") return " = 0.0";
  if (type == "text" || type == "currency" || type == "date" || type == "variant") return "";
  return "{}";
}

// Has to stay in step with CppType and DefaultInit: a new type word missing here would be taken
// for an enumeration.
bool IsEnum(const std::string& type) {
  return type != "text" && type != "int" && type != "double" && type != "currency" && type != "date" &&
         type != "variant";
}

// Turns the parsed table into C++ text. Header and Source are called per block and ComponentSource
// once per table; they return strings, and main writes the files. Many helpers return expressions
// as text, so names such as r, s, parent and list inside the quotes belong to the generated code
// and not to this class.
class Generator {
public:
  Generator(Table table, std::string file, std::string prefix)
      : t_(std::move(table)), file_(std::move(file)), prefix_(std::move(prefix)) {}

  std::string Header(const Block& b);
  std::string Source(const Block& b);
  // The file component's WriteBloco_<x> operations.
  std::string ComponentSource();

private:
  // Raises for an unknown code, which Parse has ruled out for parents and children.
  const Record& R(const std::string& code) const { return t_.records.at(code); }
  static std::string NewName(const Record& r) { return r.newName.empty() ? "Registro" + r.code + "New" : r.newName; }
  std::string Cls(const std::string& code) const { return t_.recordPrefix + code; }
  std::string BlockCls(const Block& b) const { return "TBloco_" + b.name; }
  // The first opening record in table order, or null when the block has none.
  const Record* OpenOf(const Block& b) const {
    for (const auto& c : b.records)
      if (R(c).place == Place::Open) return &R(c);
    return nullptr;
  }
  // Expression naming the current object of a record (the last one of a list).
  std::string Obj(const Record& r) const;
  std::string ListExpr(const Record& r) const;
  std::string FieldExpr(const Record& r, const Field& f, std::map<std::string, std::string>& masks) const;
  std::string ValueAsDouble(const Record& r, const Field& f) const;
  // The start of the call that writes a number field: "PutNumber(s, value" or,
  // for money, "PutMoney(s, value".
  std::string PutAmount(const Record& r, const Field& f) const;
  // The field's descriptor, as the writer's reports name it.
  std::string CampoRef(const Record& r, const Field& f) const;
  bool HasCount(const Record& r) const { return r.place == Place::Single || r.place == Place::List; }
  // Versao() is generated where the version record can be reached: in the block that holds it, or
  // in a block with ref0, which asks block 0.
  bool HasVersion(const Block& b) const {
    if (t_.versionEnum.empty()) return false;
    return b.ref0 || (t_.records.count(t_.versionRecord) && R(t_.versionRecord).block == b.name);
  }
  // children: the children's writers follow the line.
  void WriteBody(std::ostringstream& o, const Block& b, const Record& r, const std::string& obj,
                 bool children = true);
  // Condition on the opening record r that holds when the block has no record
  // to write; empty when the block always has one (a child that always exists)
  // or keeps its own indicator.
  std::string NoRecordsExpr(const Record& r) const;
  void WriteResumed(std::ostringstream& o, const Record& r);

  Table t_;
  std::string file_, prefix_;
  // The block being written: its file-local names carry it, so that the
  // blocks of a table can be compiled together.
  std::string block_;
};

// Builds the path by climbing to the parent until an object held by the block is reached. With an
// opening record A001 and its list A100, the current A100 is
// (*(*RegistroA001).RegistroA100.Last()). Last() raises EListError on an empty list, so making a
// child before its parent fails.
std::string Generator::Obj(const Record& r) const {
  switch (r.place) {
    case Place::Own:
    case Place::Open:
    case Place::Close:
      return "(*Registro" + r.code + ")";
    case Place::Single:
      return Obj(R(r.parent)) + ".Registro" + r.code;
    case Place::List:
      return "(*" + ListExpr(r) + ".Last())";
  }
  return {};
}

// Names the list itself and not its last record. A list owned by the block is held by pointer and
// has to be dereferenced; another one is a member of its parent's current object.
std::string Generator::ListExpr(const Record& r) const {
  if (r.parent == "block") return "(*Registro" + r.code + ")";
  return Obj(R(r.parent)) + ".Registro" + r.code;
}

std::string Generator::NoRecordsExpr(const Record& r) const {
  if (!r.ind.empty() || r.treeAlways || r.children.empty()) return {};
  std::string expr;
  for (const auto& child : r.children) {
    const Record& c = R(child);
    if (c.place == Place::Single && !c.optional) return {};
    expr += expr.empty() ? "" : " && ";
    expr += c.place == Place::Single ? "!r.Registro" + child : "r.Registro" + child + ".Empty()";
  }
  return expr;
}

// The index is worked out from the field's address, so f must be the element inside r.fields and
// not a copy. Source gives constant and unwritten fields an entry in kCampos too, which keeps the
// indexes in step.
std::string Generator::CampoRef(const Record& r, const Field& f) const {
  const auto index = &f - r.fields.data();
  return "&kCampos" + r.code + "[" + std::to_string(index) + "]";
}

// The initialiser of one field descriptor; a maximum of 0 means that the table set none. It serves
// both the kCampos arrays and the constants declared for hand-written fields.
std::string CampoInit(const Record& r, const Field& f) {
  return "{\"" + r.code + "\", \"" + f.name + "\", " + (f.required ? "true" : "false") + ", " +
         std::to_string(f.maximum) + "}";
}

// Returns an unfinished call, to which FieldExpr adds the remaining arguments and the closing
// parenthesis. PutMoney and PutNumber therefore have to take the same arguments after the value.
std::string Generator::PutAmount(const Record& r, const Field& f) const {
  // Money goes as it is held, in ten-thousandths.
  if (f.type == "currency") return "PutMoney(s, r." + f.name;
  return "PutNumber(s, " + ValueAsDouble(r, f);
}

// Gives the double that PutNumber and PutDecimal take. A text, date, variant or enumeration is
// refused with the field's own table line.
std::string Generator::ValueAsDouble(const Record& r, const Field& f) const {
  const std::string v = "r." + f.name;
  if (f.type == "double") return v;
  if (f.type == "currency") return v + ".ToDouble()";
  if (f.type == "int") return "static_cast<double>(" + v + ")";
  Fail(file_, f.line, "field " + f.name + " of " + r.code + ": a number code needs a number type");
}

// Parses a number suffix "d", "d?", "d:wS", "d?=Name" after a code prefix.
struct NumberCode {
  // Two decimals unless the code says otherwise. hasDecimals tells a written 2 from this default,
  // because F and N insist on a written value while VL and VD accept the default.
  int decimals = 2, size = 0;
  bool nulo = false, hasDecimals = false;
  std::string pred;      // "?=Name": empty when zero only where Name(record) holds
  std::string decimalsOf;  // "@Name": the decimals are Name() (by hand)
  // The decimals as C++ text: a literal, or a call that is evaluated when the line is written.
  std::string Decimals() const { return decimalsOf.empty() ? std::to_string(decimals) : decimalsOf + "()"; }
};

// "Name" calls Name(r); "Name:arg" calls Name(r, arg).
std::string PredCall(const std::string& pred) {
  // The argument lets one condition serve several fields: Zera:3 becomes Zera(r, 3).
  const auto colon = pred.find(':');
  if (colon == std::string::npos) return pred + "(r)";
  return pred.substr(0, colon) + "(r, " + pred.substr(colon + 1) + ")";
}

// Takes the code apart from its end. For 2:w10?=Zera it cuts ?=Zera, then :w10, and is left with
// 2: two decimals, size 10, and empty when zero where Zera(r) holds.
NumberCode ParseNumber(std::string rest, const std::string& file, int line) {
  NumberCode n;
  // Cut first, because the name may carry an argument after a colon that must not be searched for
  // a width.
  if (const auto q = rest.find("?="); q != std::string::npos) {
    n.pred = rest.substr(q + 2);
    if (n.pred.empty()) Fail(file, line, "?= needs a name");
    rest.erase(q);
    n.nulo = true;
  }
  // Cut before the lone ? is looked for, so that mark has to stand in front of the width: 2?:w10
  // leaves 2? for the next step.
  if (const auto w = rest.find(":w"); w != std::string::npos) {
    n.size = std::stoi(rest.substr(w + 2));
    rest.erase(w);
  }
  if (!rest.empty() && rest.back() == '?') {
    n.nulo = true;
    rest.pop_back();
  }
  // With @ the member decimals keeps its default, and Decimals() returns the call of the named
  // routine instead.
  if (!rest.empty() && rest[0] == '@') {
    n.decimalsOf = rest.substr(1);
    if (n.decimalsOf.empty()) Fail(file, line, "@ needs a name");
    n.hasDecimals = true;
  } else if (!rest.empty()) {
    // What is left must be digits throughout; stoi alone would accept 2x as 2 and hide a misspelt
    // code.
    if (!std::all_of(rest.begin(), rest.end(), ::isdigit)) Fail(file, line, "bad number code");
    n.decimals = std::stoi(rest);
    n.hasDecimals = true;
  }
  return n;
}

// The statement that appends one field to the line `s` of a line builder.
std::string Generator::FieldExpr(const Record& r, const Field& f,
                                 std::map<std::string, std::string>& masks) const {
  // The start of the code picks the branch. Constants come first, since their code is the quoted
  // text itself and not a letter. A code that no branch takes ends in the Fail at the bottom, so a
  // new code needs a branch of its own.
  const std::string& c = f.code;
  const std::string v = "r." + f.name;
  const std::string campo = CampoRef(r, f);
  auto bad = [&](const std::string& why) { Fail(file_, f.line, f.name + " " + c + ": " + why); };
  auto boolText = [](bool b) { return b ? std::string("true") : std::string("false"); };
  if (f.type == "const") return "PutText(s, std::string_view(" + c + "), 0, false, '0', nullptr)";
  // Nulo of a number code: a constant, or the record's own condition.
  auto nuloText = [&](const NumberCode& n) { return n.pred.empty() ? boolText(n.nulo) : PredCall(n.pred); };
  // H leaves the field to a hand-written method, whose result is appended to the line as it
  // stands.
  if (c == "H") return "s += Field" + r.code + "_" + f.name + "(r)";
  if (c[0] == 'E' && c.find(':') != std::string::npos) {
    // E[n][?]:<routine>: the routine's code as a text field of size n.
    std::string rest = c.substr(1, c.find(':') - 1);
    // E4?:Codigo calls Codigo on the member and writes the result with size 4 and the empty flag
    // set. Without a number the size is 0.
    const bool nulo = !rest.empty() && rest.back() == '?';
    if (nulo) rest.pop_back();
    if (!std::all_of(rest.begin(), rest.end(), ::isdigit)) bad("E[n][?]:<routine>");
    const int size = rest.empty() ? 0 : std::stoi(rest);
    return "PutText(s, " + c.substr(c.find(':') + 1) + "(" + v + "), " + std::to_string(size) + ", " + boolText(nulo) +
           ", '0', " + campo + ")";
  }
  if (c[0] == 'T') {
    if (f.type != "text") bad("a text code needs a text field");
    std::string rest = c.substr(1);
    bool nulo = false;
    if (!rest.empty() && rest.back() == '?') {
      nulo = true;
      rest.pop_back();
    }
    // T alone gives size 0. The longest text allowed is a separate matter: it comes from max= and
    // travels in the descriptor.
    const int size = rest.empty() ? 0 : std::stoi(rest);
    return "PutText(s, " + v + ", " + std::to_string(size) + ", " + boolText(nulo) + ", '0', " + campo + ")";
  }
  if (c[0] == 'R') {
    if (f.type != "text") bad("a text code needs a text field");
    std::string rest = c.substr(1);
    char fill = ' ';
    if (const auto colon = rest.find(':'); colon != std::string::npos) {
      // R10:0 fills with 0 up to size 10. Without a colon the fill is a blank, which the table
      // could not spell because its lines are split at blanks. at() raises when nothing follows
      // the colon.
      fill = rest.at(colon + 1);
      rest.erase(colon);
    }
    const int size = rest.empty() ? 0 : std::stoi(rest);
    return "PutRight(s, " + v + ", " + std::to_string(size) + ", '" + std::string(1, fill) + "', " + campo + ")";
  }
  if (c[0] == 'I') {
    // An enumeration is written as its numeric value, so the values of its enumerators are part of
    // the file format.
    if (f.type != "int" && !IsEnum(f.type)) bad("an integer code needs an integer or an enumeration");
    std::string rest = c.substr(1);
    bool nulo = false;
    if (!rest.empty() && rest.back() == '?') {
      nulo = true;
      rest.pop_back();
    }
    const int size = rest.empty() ? 0 : std::stoi(rest);
    return "PutInt(s, static_cast<std::int64_t>(" + v + "), " + std::to_string(size) + ", " + boolText(nulo) +
           ", '0', " + campo + ")";
  }
  if (c[0] == 'D') {
    if (f.type != "date") bad("a date code needs a date field");
    if (c != "D" && c != "D!") bad("D or D!");
    // D and D! differ in the one flag passed to PutDate.
    return "PutDate(s, " + v + ", kMascaraData, " + boolText(c == "D") + ", " + campo + ")";
  }
  if (c[0] == 'F') {
    const auto n = ParseNumber(c.substr(1), file_, f.line);
    if (!n.hasDecimals) bad("F needs its decimals");
    return "PutDecimal(s, " + ValueAsDouble(r, f) + ", " + n.Decimals() + ", " + nuloText(n) + ", " + campo + ")";
  }
  // A variant code with "?" writes a zero as an empty field too.
  auto zeroEmpty = [&](const NumberCode& n, const std::string& fill) {
    // The emitted if and else make one statement, in which either PutEmpty or the value call runs.
    // When the code names a condition, the zero test counts just for records where that condition
    // holds.
    if (!n.nulo) return fill;
    return "if (" + (n.pred.empty() ? std::string() : PredCall(n.pred) + " && ") + "ZeroNumber(" + v +
           ")) PutEmpty(s, " + campo + "); else " + fill;
  };
  if (c.rfind("VL", 0) == 0) {
    if (f.type != "variant") bad("VL needs a variant field");
    // VL passes a size, a fill and a mask along with the decimals, whereas VD passes the decimals
    // alone.
    const auto n = ParseNumber(c.substr(2), file_, f.line);
    return zeroEmpty(n, "PutVariant(s, " + v + ", " + std::to_string(n.size) + ", " + std::to_string(n.decimals) +
                            ", '0', FieldMask(" + std::to_string(n.decimals) + "), " + campo + ")");
  }
  if (c.rfind("VD", 0) == 0) {
    if (f.type != "variant") bad("VD needs a variant field");
    const auto n = ParseNumber(c.substr(2), file_, f.line);
    return zeroEmpty(n, "PutVariantDecimal(s, " + v + ", " + std::to_string(n.decimals) + ", " + campo + ")");
  }
  if (c[0] == 'N') {
    if (c.size() > 1 && c[1] == '"') {
      const auto close = c.find('"', 2);
      if (close == std::string::npos) bad("unclosed mask");
      const std::string mask = c.substr(2, close - 2);
      const bool nulo = c.substr(close + 1) == "?";
      // The lookup inserts the mask before size() is read, so the names are numbered from 1.
      // Fields of a block with the same mask share one constant, which Source writes out from this
      // map.
      auto& name = masks[mask];
      if (name.empty()) name = "kMascara" + block_ + "_" + std::to_string(masks.size());
      return PutAmount(r, f) + ", 0, 2, " + boolText(nulo) + ", '0', " + name + ", " + campo + ")";
    }
    const auto n = ParseNumber(c.substr(1), file_, f.line);
    if (!n.hasDecimals) bad("N needs its decimals or a mask");
    // The decimals appear twice, as an argument and to choose the mask, so with @Casas the
    // generated statement calls Casas() in both places.
    return PutAmount(r, f) + ", " + std::to_string(n.size) + ", " + n.Decimals() + ", " +
           nuloText(n) + ", '0', FieldMask(" + n.Decimals() + "), " + campo + ")";
  }
  Fail(file_, f.line, f.name + " " + c + ": unknown code");
}

// Builds the block's header: the record classes with their lists, then the block class with its
// New operations, counts, hooks and writers, then the declarations of hand-written methods, and
// last the hook publishers. Source defines what is declared here, so a condition changed in one
// has to be changed in the other.
std::string Generator::Header(const Block& b) {
  std::ostringstream o;
  const std::string cls = BlockCls(b);
  o << "#pragma once\n// Generated from " << file_.substr(file_.find_last_of('/') + 1)
    << " by the record generator; edit the table, not this file.\n\n"
    << "#include <cstdint>\n#include <memory>\n#include <string>\n#include <string_view>\n\n"
    << "#include \"platform/rtl/Currency.h\"\n#include \"platform/rtl/DateTime.h\"\n"
    << "#include \"platform/rtl/Variant.h\"\n#include \"taxfiles/common/FiscSPED.h\"\n"
    << "#include \"taxfiles/common/RegistroList.h\"\n";
  for (const auto& inc : t_.includes) o << "#include \"" << inc << "\"\n";
  if (b.ref0) o << "#include \"" << prefix_ << "/Bloco_0.h\"\n";
  o << "\nnamespace " << t_.ns << " {\n\n";

  // Records, children first so that every member type is complete.
  for (auto it = b.records.rbegin(); it != b.records.rend(); ++it) {
    const Record& r = R(*it);
    // The table's base class supplies IND_MOV to an opening record. One with an indicator of its
    // own has that among its fields and needs no more than the common root.
    const std::string base = r.place == Place::Open && r.ind.empty() ? t_.openBase : "taxfiles::TRegistro";
    o << "class " << Cls(r.code) << " : public " << base << " {\npublic:\n";
    if (!r.starts.empty()) {
      o << "  " << Cls(r.code) << "() {\n";
      // decltype supplies the enumeration's name, so the table states just the enumerator.
      for (const auto& [field, value] : r.starts) o << "    " << field << " = decltype(" << field << ")::" << value << ";\n";
      o << "  }\n";
    }
    // A constant gets no member, since its text comes straight from the table. A field with the
    // code - does get one, although the line builder leaves it out.
    for (const auto& f : r.fields)
      if (f.type != "const") o << "  " << CppType(f.type) << " " << f.name << DefaultInit(f.type) << ";\n";
    for (const auto& child : r.children) {
      const Record& c = R(child);
      // A pointer lets the writer tell an absent record from one with empty fields. The other
      // children are plain members and live as long as their parent.
      if (c.optional) {
        o << "  // Absent until Registro" << c.code << "New makes it.\n  std::unique_ptr<" << Cls(c.code) << "> Registro"
          << c.code << ";\n";
        continue;
      }
      o << "  " << Cls(c.code) << (c.place == Place::List ? "List" : "") << " Registro" << c.code << ";\n";
    }
    o << "};\n\n";
    // The list type follows its record at once, ahead of the parent class that holds it by value.
    if (r.place == Place::List) {
      o << "class " << Cls(r.code) << "List : public taxfiles::TRegistroList<" << Cls(r.code) << "> {";
      const bool any = r.locateManual || !r.locate.empty() || !r.locatePosText.empty();
      if (any) o << "\npublic:\n";
      if (r.locateManual || !r.locate.empty()) o << "  bool LocalizaRegistro(std::string_view Value) const;\n";
      if (!r.locatePosText.empty())
        o << "  // 1-based position as text, empty when not found.\n"
          << "  std::string LocalizaRegistro(std::string_view AValue, bool ABuscaTxt) const;\n";
      o << "};\n\n";
    }
  }

  o << "class " << cls << " : public " << b.base << " {\npublic:\n  " << cls << "();\n  ~" << cls
    << "() override;\n  void LimpaRegistros() override;\n\n";
  if (b.ref0) o << "  // Block 0 of the same file, read for the layout version and profile; not owned.\n"
                << "  TBloco_0* Bloco_0 = nullptr;\n\n";
  for (const auto& code : b.records) {
    const Record& r = R(code);
    // These are held by pointer so that CriaRegistros can swap in fresh objects when the block is
    // cleared.
    if (r.place == Place::Own || r.place == Place::Open || r.place == Place::Close)
      o << "  std::unique_ptr<" << Cls(code) << "> Registro" << code << ";\n";
    if (r.place == Place::List && r.parent == "block")
      o << "  std::unique_ptr<" << Cls(code) << "List> Registro" << code << ";\n";
  }
  o << "\n";
  for (const auto& code : b.records) {
    const Record& r = R(code);
    // The closing record has no New operation; its writer fills in the line count.
    if (r.place != Place::Close && r.newName != "-") o << "  " << Cls(code) << "* " << NewName(r) << "();\n";
  }
  o << "\n";
  for (const auto& code : b.records) {
    const Record& r = R(code);
    if (HasCount(r)) o << "  int Registro" << code << "Count() const { return CountOf(" << r.index << "); }\n";
  }
  bool anyHook = false;
  for (const auto& code : b.records) {
    const Record& r = R(code);
    if (r.hooks.empty()) continue;
    if (!anyHook) o << "\n  // Write hooks: Before and After add their text as a line of its own, On may change the line.\n";
    anyHook = true;
    // hooks=on offers the line itself and nothing before or after it.
    if (r.hooks == "on") {
      o << "  taxfiles::TWriteRegistroEvent OnWriteRegistro" << code << ";\n";
      continue;
    }
    o << "  taxfiles::TWriteRegistroEvent OnBeforeWriteRegistro" << code << ";\n"
      << "  taxfiles::TWriteRegistroEvent OnWriteRegistro" << code << ";\n"
      << "  taxfiles::TWriteRegistroEvent OnAfterWriteRegistro" << code << ";\n";
  }
  bool anyCheckHook = false;
  for (const auto& code : b.records) {
    const Record& r = R(code);
    if (!r.checkHook) continue;
    if (!anyCheckHook) o << "\n  // Check hooks: AAbortar true (it starts false for each record) leaves the record and its children out.\n";
    anyCheckHook = true;
    o << "  taxfiles::TCheckRegistroEvent OnCheckRegistro" << code << ";\n";
  }
  o << "\n";
  for (const auto& code : b.records) {
    const Record& r = R(code);
    // Public are the writers started from outside the record tree. An Own record with in= stays
    // private, because the writer of its opening record calls it.
    const bool pub = r.place == Place::Open || r.place == Place::Close || (r.place == Place::Own && r.in.empty()) ||
                     (r.place == Place::List && r.parent == "block");
    if (pub) o << "  void WriteRegistro" << code << "();\n";
    if (!r.direct.empty()) {
      o << "  // Writes a " << code << " line at once, after what the block has written so far, and a "
        << r.direct << " line\n  // for each of `filhos`; its own lists are not looked at.\n"
        << "  void WriteDireto" << code << "(" << Cls(code) << "& r, std::span<const " << Cls(r.direct)
        << "> filhos);\n";
    }
  }
  o << "\nprivate:\n  void CriaRegistros();\n";
  for (const auto& code : b.records) {
    if (!R(code).resume) continue;
    o << "  // " << code << " records already written, and the one whose line opened the records written last.\n"
      << "  int written" << code << "_ = 0;\n  int open" << code << "_ = -1;\n";
  }
  if (HasVersion(b)) o << "  " << t_.versionEnum << " Versao() const;\n";
  if (b.ref0) o << "  // The file's block 0; a block used without one raises.\n  const TBloco_0& Bloco0() const;\n";
  for (const auto& code : b.records) {
    const Record& r = R(code);
    o << "  std::string LinhaRegistro" << code << "(const " << Cls(code) << "& r) const;\n"
      << "  void MontaLinha" << code << "(const " << Cls(code) << "& r, std::string& s) const;\n";
    // The parent is passed along so that the children of the record being written are used. The
    // New operations work on the last parent instead.
    if (r.place == Place::Single || (r.place == Place::List && r.parent != "block"))
      o << "  void WriteRegistro" << code << "(" << Cls(r.parent) << "& parent);\n";
    if (r.place == Place::Own && !r.in.empty()) o << "  void WriteRegistro" << code << "();\n";
  }
  // Hand-written behaviour, defined beside the table.
  std::set<std::string> gates;
  // Collected in a set, so a routine named by several gates is declared once.
  for (const auto& code : b.records) {
    const Record& r = R(code);
    for (const auto& g : HookGates(r.gate)) gates.insert(g);
    for (const auto& f : r.fields)
      for (const auto& g : HookGates(f.gate)) gates.insert(g);
  }
  bool handHeader = false;
  // Prints the heading on first use and then returns the stream, so a block without hand-written
  // parts gets no heading.
  auto hand = [&]() -> std::ostringstream& {
    if (!handHeader) o << "\n  // Written by hand.\n";
    handHeader = true;
    return o;
  };
  for (const auto& g : gates) hand() << "  bool " << g << "() const;\n";
  std::set<std::string> decimalFunctions;
  // The name runs from the @ to the next ? or colon: N@Casas?=Zera yields Casas. With neither
  // mark, npos makes the count larger than the rest and substr stops at the end.
  for (const auto& code : b.records)
    for (const auto& f : R(code).fields)
      if (const auto at = f.code.find('@'); at != std::string::npos && (f.code[0] == 'F' || f.code[0] == 'N'))
        decimalFunctions.insert(f.code.substr(at + 1, f.code.find_first_of("?:", at) - at - 1));
  for (const auto& d : decimalFunctions) hand() << "  int " << d << "() const;\n";
  for (const auto& code : b.records) {
    const Record& r = R(code);
    // Takes the record by non-const reference, since the check runs before the line is built and
    // what it changes still reaches the file.
    if (r.check) hand() << "  void CheckRegistro" << code << "(" << Cls(code) << "& r);\n";
    if (!r.doc.empty())
      hand() << "  // How the reports name the document of " << code << " (\"da NF-e 123 série 1\").\n"
             << "  std::string " << r.doc << "(const " << Cls(code) << "& r) const;\n";
    if (r.filter && r.filterParent) {
      hand() << "  bool EscreveRegistro" << code << "(const " << Cls(r.parent) << "& parent, const " << Cls(code)
             << "& r) const;\n";
    } else if (r.filter) {
      hand() << "  bool EscreveRegistro" << code << "(const " << Cls(code) << "& r) const;\n";
    }
    // A condition used by several fields of the record is declared once. The first use decides
    // whether it takes the int argument, so the fields of one record have to use a name in the
    // same form.
    std::set<std::string> preds;
    for (const auto& f : r.fields) {
      const auto q = f.code.find("?=");
      if (q == std::string::npos) continue;
      const std::string pred = f.code.substr(q + 2);
      const auto colon = pred.find(':');
      const std::string name = pred.substr(0, colon);
      if (!preds.insert(name).second) continue;
      hand() << "  bool " << name << "(const " << Cls(code) << "& r" << (colon == std::string::npos ? "" : ", int campo")
             << ") const;\n";
    }
    if (r.listCheck) hand() << "  void CheckListaRegistro" << code << "(const " << Cls(code) << "List& list);\n";
    for (const auto& f : r.fields) {
      // The call of an H field carries no descriptor, and kCampos is local to the generated
      // source. The hand-written method therefore gets a constant of its own to report with.
      if (f.code == "H") {
        hand() << "  std::string Field" << code << "_" << f.name << "(const " << Cls(code) << "& r) const;\n"
               << "  static constexpr taxfiles::TCampo Campo" << code << "_" << f.name << CampoInit(r, f) << ";\n";
      }
    }
  }
  for (const auto& m : b.state) hand() << " " << m << "\n";
  o << "};\n";

  // A class that publishes hooks: every assignment is copied into the block.
  auto publisher = [&](const std::string& name, const char* what, const char* type,
                       const std::vector<std::string>& hooks) {
    o << "\n// Publishes the block's " << what << " hooks; every assignment is copied into the block.\n"
      << "class " << name << " {\npublic:\n  explicit " << name << "(" << cls << "&"
      << (hooks.empty() ? ") {}\n" : " owner) : owner_(&owner) {}\n");
    // The members are collected while the setters are written, so that they can follow in the
    // private part.
    std::ostringstream fields;
    for (const auto& h : hooks) {
      // The hook is stored twice: the member here answers the getter, and the one in the block is
      // what the writers run. The copy has to come first, because the second assignment moves
      // value away.
      o << "  const " << type << "& " << h << "() const { return " << h << "_; }\n"
        << "  void Set" << h << "(" << type << " value) {\n"
        << "    " << h << "_ = value;\n    owner_->" << h << " = std::move(value);\n  }\n";
      fields << "  " << type << " " << h << "_;\n";
    }
    // A block without hooks keeps the class (its users name it) but no owner.
    if (!hooks.empty()) o << "\nprivate:\n  " << cls << "* owner_;\n" << fields.str();
    o << "};\n";
  };
  if (b.events) {
    std::vector<std::string> hooks;
    for (const auto& code : b.records) {
      const Record& r = R(code);
      if (r.hooks.empty()) continue;
      // The empty middle entry gives On followed by WriteRegistro, the one name that a record with
      // hooks=on has.
      for (const char* when : {"Before", "", "After"})
        if (r.hooks != "on" || !*when) hooks.push_back(std::string("On") + when + "WriteRegistro" + code);
    }
    publisher("TEventsBloco_" + b.name, "write", "taxfiles::TWriteRegistroEvent", hooks);
  }
  if (b.checks) {
    std::vector<std::string> hooks;
    for (const auto& code : b.records)
      if (R(code).checkHook) hooks.push_back("OnCheckRegistro" + code);
    publisher("TChecksBloco_" + b.name, "check", "taxfiles::TCheckRegistroEvent", hooks);
  }
  o << "\n}  // namespace " << t_.ns << "\n";
  return o.str();
}

// Emits the steps for one record in a fixed order: document name, Before hook, check, line,
// children, After hook. The generated scope must already have bound r; ind is the indentation
// there, deeper inside a list's loop than directly in a function.
void Generator::WriteBody(std::ostringstream& o, const Block& b, const Record& r, const std::string& ind,
                          bool children) {
  // These hooks surround a record together with its children. With hooks=list the caller runs them
  // once around the loop instead.
  const bool perLine = r.hooks == "line" || r.hooks == "own";
  // The generated object is a local, so the name holds until its scope ends, after the last child.
  // The lambda captures nothing and casts back to the block and record types, which the base class
  // does not know.
  if (!r.doc.empty()) {
    // The reports made while the record and its children are written name it.
    o << ind << "const taxfiles::TFiscTXTClass::TDocumentoEscrito documento(*this, r, "
      << "[](const taxfiles::TFiscTXTClass& b, const taxfiles::TRegistro& x) {\n"
      << ind << "  return static_cast<const " << BlockCls(b) << "&>(b)." << r.doc << "(static_cast<const "
      << Cls(r.code) << "&>(x));\n"
      << ind << "});\n";
  }
  if (perLine) o << ind << "RunHook(OnBeforeWriteRegistro" << r.code << ");\n";
  if (r.check) o << ind << "CheckRegistro" << r.code << "(r);\n";
  // The line is passed as a lambda that fills the string it is given, together with the record's
  // index. If the record has hooks, the address of the On hook goes along.
  o << ind << "EscreveLinha(" << r.index << ", [&](std::string& s) { MontaLinha" << r.code << "(r, s); }"
    << (r.hooks.empty() ? "" : ", &OnWriteRegistro" + r.code) << ");\n";
  if (children)
    for (const auto& child : r.children) o << ind << "WriteRegistro" << child << "(r);\n";
  if (perLine) o << ind << "RunHook(OnAfterWriteRegistro" << r.code << ");\n";
}

// A list that the block writes in several calls: each call writes the records
// added since the last one and, for records already written, the children
// added to them since (their child lists empty themselves once written). The
// line of a written record is repeated only when the children of another one
// came in between, so that every child follows its own parent in the file.
void Generator::WriteResumed(std::ostringstream& o, const Record& r) {
  const std::string& code = r.code;
  std::string pending;
  for (const auto& child : r.children) {
    const Record& c = R(child);
    std::string term = "!r.Registro" + child + ".Empty()";
    // The gate belongs in the test because a gated child's writer returns before it clears its
    // list. Without it the parent's line could be repeated with nothing below it.
    if (!c.gate.Empty()) term = "(" + term + " && " + GateExpr(c.gate) + ")";
    pending += (pending.empty() ? "" : " || ") + term;
  }
  // Without children an old record can have nothing new, so the emitted test skips it.
  if (pending.empty()) pending = "false";
  o << "  auto& list = parent.Registro" << code << ";\n"
    << "  for (int i = 0; i < list.Count(); ++i) {\n    " << Cls(code) << "& r = *list.GetItem(i);\n"
    << "    const bool fresh = i >= written" << code << "_;\n"
    << "    if (!fresh && !(" << pending << ")) continue;\n"
    << "    if (fresh || i != open" << code << "_) {\n";
  // The check also runs before a repeated line, which is built again from the record's present
  // values.
  if (r.check) o << "      CheckRegistro" << code << "(r);\n";
  o << "      EmitLine(" << r.index << ", LinhaRegistro" << code << "(r));\n"
    << "      open" << code << "_ = i;\n    }\n";
  for (const auto& child : r.children) o << "    WriteRegistro" << child << "(r);\n";
  // Moved on after the loop, since the comparisons inside need the old value.
  o << "  }\n  written" << code << "_ = list.Count();\n";
}

// Builds the block's source file. The body (constructor, New operations, line builders, writers,
// searches) is put together first and the head with codes, masks and descriptors last, because the
// masks become known while the line builders are generated.
std::string Generator::Source(const Block& b) {
  std::ostringstream o;
  const std::string cls = BlockCls(b);
  std::map<std::string, std::string> masks;
  // FieldExpr puts this name into the mask constants, so it has to be set before the line builders
  // are generated.
  block_ = b.name;
  std::ostringstream body;

  // The base class gets the code table and the index of the closing record, or -1 when the block
  // has none.
  body << cls << "::" << cls << "() : " << b.base << "(kCodes" << b.name << ", " << [&] {
    for (const auto& c : b.records)
      if (R(c).place == Place::Close) return R(c).index;
    return -1;
  }() << ") { CriaRegistros(); }\n\n"
       << cls << "::~" << cls << "() = default;\n\n"
       << "void " << cls << "::LimpaRegistros() {\n  LimpaConteudo();\n  CriaRegistros();\n}\n\n"
       << "void " << cls << "::CriaRegistros() {\n";
  // Replacing the pointers frees the old records with their children, so pointers handed out
  // earlier by the New operations end here.
  for (const auto& code : b.records) {
    const Record& r = R(code);
    if (r.place == Place::Own || r.place == Place::Open || r.place == Place::Close)
      body << "  Registro" << code << " = std::make_unique<" << Cls(code) << ">();\n";
    if (r.place == Place::List && r.parent == "block")
      body << "  Registro" << code << " = std::make_unique<" << Cls(code) << "List>();\n";
  }
  for (const auto& code : b.records) {
    // With the old counters, the first records of the refilled list would be taken for written
    // ones.
    if (R(code).resume) body << "  written" << code << "_ = 0;\n  open" << code << "_ = -1;\n";
  }
  body << "  ResetCounts();\n}\n\n";
  if (b.ref0) {
    body << "const TBloco_0& " << cls << "::Bloco0() const {\n  if (!Bloco_0) throw " << t_.exceptionClass
         << "(\"O bloco " << b.name << " não tem o bloco 0 do arquivo\");\n  return *Bloco_0;\n}\n\n";
  }
  if (HasVersion(b)) {
    // Read at each call and not stored, so the gates follow the version that the record holds at
    // that moment.
    const std::string src = b.ref0 ? "Bloco0().Registro" : "Registro";
    body << t_.versionEnum << " " << cls << "::Versao() const { return " << src << t_.versionRecord << "->"
         << t_.versionField << "; }\n\n";
  }

  // New operations.
  for (const auto& code : b.records) {
    const Record& r = R(code);
    if (r.place == Place::Close || r.newName == "-") continue;
    body << Cls(code) << "* " << cls << "::" << NewName(r) << "() {\n";
    if (r.place == Place::Own || r.place == Place::Open) {
      // The object exists since CriaRegistros, so New hands out the same one on repeated calls and
      // does not clear its fields. A plain single record behaves likewise within its parent.
      body << "  return Registro" << code << ".get();\n";
    } else if (r.place == Place::Single && r.optional) {
      // Binds to the pointer inside the parent: the first call makes the record, and later calls
      // for the same parent return it.
      body << "  auto& single = " << Obj(r) << ";\n  if (!single) single = std::make_unique<" << Cls(code)
           << ">();\n  return single.get();\n";
    } else if (r.place == Place::Single) {
      body << "  return &" << Obj(r) << ";\n";
    } else {
      // Without this option a missing parent surfaces as the list's EListError; with it the
      // table's own exception names the records involved.
      if (r.parentCheck) {
        // The parent, or with parent-check=all|chain every level of parents
        // that is a list, checked from the top down. A single parent exists
        // with the record of the list above it. The message names either the
        // chain of parents from the record up to the level found empty (all),
        // or the record of that level and its parent (chain).
        struct Level {
          const Record* child;  // the record whose parent is the list
          const Record* list;
          std::string name;     // the parent as the chain names it: the single under the list, if any
        };
        std::vector<Level> chain;  // nearest parent first
        std::string single;
        // Climbs parent by parent until the opening record or the block is reached. Single records
        // are passed over, but the nearest one below a list is remembered for the message. Plain
        // parent-check stops after the first list.
        for (const Record* x = &r; x->parent != "block" && R(x->parent).place != Place::Open;) {
          const Record* p = &R(x->parent);
          if (p->place == Place::Single) {
            if (single.empty()) single = p->code;
            x = p;
            continue;
          }
          if (p->place != Place::List) break;
          chain.push_back({x, p, single.empty() ? p->code : single});
          single.clear();
          if (!r.parentChain) break;
          x = p;
        }
        // Goes from the top down because the expression for a lower list calls Last() on the lists
        // above it, which must have been found non-empty by then. For D under C under B with
        // parent-check=all, the first test throws when B is empty and the second when C is.
        for (std::size_t level = chain.size(); level-- > 0;) {
          const Level& l = chain[level];
          std::string message;
          if (r.pairMessages) {
            message = "O registro " + l.child->code + " deve ser filho do registro " + l.list->code +
                      ", e não existe nenhum " + l.list->code + " pai!";
          } else {
            std::string names;
            // The names run from the nearest parent up to the tested level. In that example the
            // test of B reads "O registro D deve ser filho de um registro C filho de um registro
            // B", and the test of C reads "do registro C".
            for (std::size_t i = 0; i <= level; ++i) names += (i ? " filho de um registro " : "") + chain[i].name;
            const bool top = level + 1 == chain.size() && chain.size() > 1;
            message = "O registro " + code + " deve ser filho " + (top ? "de um registro " : "do registro ") + names +
                      ", e não existe nenhum " + l.name + " pai!";
          }
          body << "  if (" << ListExpr(*l.list) << ".Empty()) {\n    throw " << t_.exceptionClass << "(\"" << message
               << "\");\n  }\n";
        }
      }
      // The new record joins the list of the latest parent, so records are created in file order:
      // a parent, its children, then the next parent.
      body << "  return " << ListExpr(r) << ".New();\n";
    }
    body << "}\n\n";
  }

  // Line builders.
  for (const auto& code : b.records) {
    const Record& r = R(code);
    // MontaLinha appends to a string it is given, for the writers that use EscreveLinha.
    // LinhaRegistro starts an empty string and returns it, for those that use EmitLine.
    body << "std::string " << cls << "::LinhaRegistro" << code << "(const " << Cls(code) << "& r) const {\n"
         << "  std::string s;\n  MontaLinha" << code << "(r, s);\n  return s;\n}\n\n"
         << "void " << cls << "::MontaLinha" << code << "(const " << Cls(code) << "& r, std::string& s) const {\n"
         << "  PutRegistro(s, \"" << code << "\");\n";
    // IND_MOV comes from the base class and is no field of the table, so it is put here, directly
    // after the record code, and has no descriptor.
    if (r.place == Place::Open && r.ind.empty()) body << "  PutInt(s, static_cast<std::int64_t>(r.IND_MOV), 0, false, '0', nullptr);\n";
    for (const auto& f : r.fields) {
      if (f.code == "-") continue;
      const std::string expr = FieldExpr(r, f, masks);
      // A closed gate drops the field together with its place in the line, so one record can have
      // fewer or more fields depending on the period.
      if (f.gate.Empty()) {
        body << "  " << expr << ";\n";
      } else {
        body << "  if (" << GateExpr(f.gate) << ") {\n    " << expr << ";\n  }\n";
      }
    }
    // Keeps the compiler from warning about an unused parameter.
    if (r.fields.empty() && r.place != Place::Open) body << "  (void)r;\n";
    body << "}\n\n";
  }

  // Writers.
  for (const auto& code : b.records) {
    const Record& r = R(code);
    // The opening writer puts out the line, then the records placed in it with in=, and then,
    // unless the indicator stops it, the children in table order.
    if (r.place == Place::Open) {
      body << "void " << cls << "::WriteRegistro" << code << "() {\n  " << Cls(code) << "& r = *Registro" << code
           << ";\n";
      // check: the opening record is decided (CheckRegistro<code>) before its line.
      const std::string emit = std::string(r.check ? "  CheckRegistro" + code + "(r);\n" : "") + "  EmitLine(" +
                               std::to_string(r.index) + ", LinhaRegistro" + code + "(r));\n";
      const std::string empty = NoRecordsExpr(r);
      const std::string withData = "r.IND_MOV == " + t_.movEnum + "::" + t_.movMember;
      if (b.portions) {
        // No lines written marks the first portion. If that one is empty the writer returns
        // without a line, so a later portion with records can still open the block as one with
        // data.
        body << "  // Written in portions: the opening line once, the lists emptied after each portion.\n"
             << "  if (LinesWritten() == 0) {\n";
        if (!empty.empty())
          body << "    // Nothing to write yet: the opening line waits for the first records, or for the\n"
               << "    // closing, which writes the block without data.\n"
               << "    if (" << withData << " && " << empty << ") return;\n";
        body << "  " << emit << "  }\n";
      } else {
        // The indicator is changed in the record before its line is built. The test after the line
        // therefore sees the new value too and skips the children.
        if (!empty.empty())
          body << "  // A block that holds no record is written without data, whatever was asked.\n"
               << "  if (" << withData << " && " << empty << ") r.IND_MOV = " << t_.movEnum << "::"
               << t_.movEmpty << ";\n";
        body << emit;
      }
      // Called ahead of the indicator test, so these records follow the opening line in a block
      // without data as well.
      for (const auto& other : b.records)
        if (R(other).place == Place::Own && R(other).in == code) body << "  WriteRegistro" << other << "();\n";
      if (!r.treeAlways) {
        // An indicator of the record's own is compared within its own enumeration, found through
        // the field's type. That enumeration needs an enumerator with the name held in movMember.
        const std::string indField = r.ind.empty() ? "IND_MOV" : r.ind;
        std::string indEnum = t_.movEnum;
        for (const auto& f : r.fields)
          if (f.name == r.ind) indEnum = f.type;
        body << "  if (r." << indField << " != " << indEnum << "::" << t_.movMember << ") return;\n";
      }
      for (const auto& child : r.children) {
        body << "  WriteRegistro" << child << "(r);\n";
        // Emptied so that the next portion does not write the records again. A resumed list is
        // kept, because its records may still receive children and its counters are positions in
        // it.
        if (b.portions && R(child).place == Place::List && !R(child).resume)
          body << "  r.Registro" << child << ".Clear();\n";
      }
      body << "}\n\n";
      continue;
    }
    if (r.place == Place::Close) {
      // The writer stores the line count in this first field, whatever its name, so it has to be
      // an integer.
      if (r.fields.empty() || r.fields[0].type != "int") Fail(file_, r.line, "a closing record starts with its line count");
      body << "void " << cls << "::WriteRegistro" << code << "() {\n  " << Cls(code) << "& r = *Registro" << code
           << ";\n";
      if (!r.hooks.empty()) body << "  RunHook(OnBeforeWriteRegistro" << code << ");\n";
      const Record* open = OpenOf(b);
      // Serves the case where the opening writer waited for records that did not come: the closing
      // line would otherwise stand without an opening one. It runs before the count is taken, so
      // the opening line is included.
      if (b.portions && open && !NoRecordsExpr(*open).empty()) {
        body << "  if (LinesWritten() == 0) {\n    // No portion had a record: the block without data.\n    auto& o = *Registro"
             << open->code << ";\n    o.IND_MOV = " << t_.movEnum << "::" << t_.movEmpty << ";\n    EmitLine("
             << open->index << ", LinhaRegistro" << open->code << "(o));\n  }\n";
      }
      // The 1 stands for the closing line, which is not written yet: after 11 lines the count is
      // 12, or 13 with plus=1.
      body << "  r." << r.fields[0].name << " = LinesWritten() + " << 1 + r.plus << ";\n"
           << "  std::string line = LinhaRegistro" << code << "(r);\n";
      // The line is held in a variable so that the hook can change it before it is emitted.
      if (!r.hooks.empty()) body << "  if (OnWriteRegistro" << code << ") OnWriteRegistro" << code << "(line);\n";
      body << "  EmitLine(" << r.index << ", line);\n";
      if (!r.hooks.empty()) body << "  RunHook(OnAfterWriteRegistro" << code << ");\n";
      body << "}\n\n";
      continue;
    }
    // Decides whether the writer takes its parent as an argument; the declarations in Header
    // follow the same rule.
    const bool fromBlock = r.place == Place::Own || (r.place == Place::List && r.parent == "block");
    body << "void " << cls << "::WriteRegistro" << code << "("
         << (fromBlock ? "" : Cls(r.parent) + "& parent") << ") {\n";
    // Comes before the checks, the hooks and the clearing of a consumed list, so a gated list
    // keeps its records.
    if (!r.gate.Empty()) body << "  if (!(" << GateExpr(r.gate) << ")) return;\n";
    const std::string filterArgs = r.filterParent ? "(parent, r)" : "(r)";
    if (r.resume) {
      WriteResumed(body, r);
    } else if (r.place == Place::List) {
      body << "  auto& list = " << (r.parent == "block" ? "*Registro" + code : "parent.Registro" + code) << ";\n";
      // Receives the whole list once, before a check hook or filter leaves records out.
      if (r.listCheck) body << "  CheckListaRegistro" << code << "(list);\n";
      if (r.hooks == "list") body << "  RunHook(OnBeforeWriteRegistro" << code << ");\n";
      body << "  for (int i = 0; i < list.Count(); ++i) {\n    " << Cls(code) << "& r = *list.GetItem(i);\n";
      // The check hook is asked before the filter. Both leave with continue, which drops the
      // record's line, its children and its own Before and After hooks.
      if (r.checkHook) {
        body << "    if (OnCheckRegistro" << code << ") {\n      bool abortar = false;\n      OnCheckRegistro" << code
             << "(r, abortar);\n      if (abortar) continue;\n    }\n";
      }
      if (r.filter) body << "    if (!EscreveRegistro" << code << filterArgs << ") continue;\n";
      WriteBody(body, b, r, "    ");
      body << "  }\n";
      if (r.hooks == "list") body << "  RunHook(OnAfterWriteRegistro" << code << ");\n";
      // WriteResumed depends on this: it reads an empty child list as having nothing new.
      if (r.consume) body << "  // Written once: a later portion finds only what was added since.\n  list.Clear();\n";
    } else if (r.optional) {
      body << "  if (!parent.Registro" << code << ") return;\n  " << Cls(code) << "& r = *parent.Registro" << code
           << ";\n";
      if (r.filter) body << "  if (!EscreveRegistro" << code << filterArgs << ") return;\n";
      WriteBody(body, b, r, "  ");
    } else {
      body << "  " << Cls(code) << "& r = " << (r.place == Place::Own ? "*Registro" + code : "parent.Registro" + code)
           << ";\n";
      if (r.filter) body << "  if (!EscreveRegistro" << code << filterArgs << ") return;\n";
      WriteBody(body, b, r, "  ");
    }
    body << "}\n\n";
  }

  // Records written at once, with their children given apart.
  for (const auto& code : b.records) {
    const Record& r = R(code);
    if (r.direct.empty()) continue;
    const Record& c = R(r.direct);
    // r is not const because the check emitted by WriteBody takes it by plain reference. The
    // children are const and go directly to their lines.
    body << "void " << cls << "::WriteDireto" << code << "(" << Cls(code) << "& r, std::span<const " << Cls(c.code)
         << "> filhos) {\n";
    WriteBody(body, b, r, "  ", false);
    body << "  for (const " << Cls(c.code) << "& filho : filhos)\n    EscreveLinha(" << c.index
         << ", [&](std::string& s) { MontaLinha" << c.code << "(filho, s); });\n}\n\n";
  }

  // List searches.
  for (const auto& code : b.records) {
    const Record& r = R(code);
    // A linear search that ends at the first match. For locate=manual no body is generated here,
    // although Header declares the method.
    if (!r.locate.empty()) {
      body << "bool " << Cls(code) << "List::LocalizaRegistro(std::string_view Value) const {\n"
           << "  for (int i = 0; i < Count(); ++i) {\n    if (GetItem(i)->" << r.locate
           << " == Value) return true;\n  }\n  return false;\n}\n\n";
    }
    if (!r.locatePosText.empty()) {
      // The position counts from 1, so a match on the third record returns 3. Among duplicates the
      // first one wins.
      body << "std::string " << Cls(code) << "List::LocalizaRegistro(std::string_view AValue, bool ABuscaTxt) const {\n"
           << "  for (int i = 0; i < Count(); ++i) {\n    const " << Cls(code) << "& r = *GetItem(i);\n"
           << "    if ((ABuscaTxt ? r." << r.locatePosText << " : r." << r.locatePosCode
           << ") == AValue) return std::to_string(i + 1);\n  }\n  return {};\n}\n\n";
    }
  }

  o << "// Generated from " << file_.substr(file_.find_last_of('/') + 1)
    << " by the record generator; edit the table, not this file.\n\n"
    << "#include \"" << prefix_ << "/Bloco_" << b.name << ".h\"\n\n#include <string>\n\n#include \""
    << t_.exceptionHeader << "\"\n\nnamespace " << t_.ns << " {\n\nnamespace {\n\n"
    << "constexpr std::string_view kCodes" << b.name << "[] = {";
  for (std::size_t i = 0; i < b.records.size(); ++i) o << (i ? ", " : "") << "\"" << b.records[i] << "\"";
  o << "};\n";
  for (const auto& [mask, name] : masks) o << "const std::string " << name << " = \"" << mask << "\";\n";
  for (const auto& code : b.records) {
    const Record& r = R(code);
    // C++ has no arrays of length zero, so a record without fields gets no descriptor table; no
    // line builder refers to one.
    if (r.fields.empty()) continue;
    o << "constexpr taxfiles::TCampo kCampos" << code << "[] = {";
    for (std::size_t i = 0; i < r.fields.size(); ++i) o << (i ? ",\n    " : "\n    ") << CampoInit(r, r.fields[i]);
    o << "};\n";
  }
  o << "\n}  // namespace\n\n" << body.str() << "}  // namespace " << t_.ns << "\n";
  return o.str();
}

// Writes one method per write line. Each method first makes sure that what precedes it is in the
// file, and the test of Gravado at its top makes a call for a finished block return at once.
std::string Generator::ComponentSource() {
  const Component& c = t_.component;
  std::ostringstream o;
  o << "// Generated from " << file_.substr(file_.find_last_of('/') + 1)
    << " by the record generator; edit the table, not this file.\n\n#include \"" << c.header << "\"\n\nnamespace "
    << t_.ns << " {\n\n";
  // The name is resolved here and not in Parse, since a write line may stand above its block in
  // the table.
  const auto blockOf = [&](const BlockWrite& w) -> const Block& {
    for (const auto& b : t_.blocks)
      if (b.name == w.block) return b;
    Fail(file_, w.line, "no block " + w.block);
  };
  // A call of another block's write, as its form takes it.
  const auto call = [](const BlockWrite& w) {
    // true asks a block in portions to close, because the caller is about to write the block that
    // follows it.
    return "WriteBloco_" + w.block + (w.mode == BlockWrite::Mode::Portions ? "(true)" : "()");
  };
  for (std::size_t i = 0; i < c.writes.size(); ++i) {
    const BlockWrite& w = c.writes[i];
    const Block& b = blockOf(w);
    const std::string bloco = "Bloco_" + w.block;
    const bool portions = w.mode == BlockWrite::Mode::Portions;
    o << "void " << c.cls << "::WriteBloco_" << w.block << "(" << (portions ? "bool FechaBloco" : "") << ") {\n  if ("
      << bloco << ".Gravado) return;\n";
    // What must be written before: the block before it (chained), or the
    // file's beginning; a block in portions follows the first block.
    if (c.chained && i > 0) {
      // Writing the last block of a chained file pulls in the rest: with writes 0, C and 9,
      // WriteBloco_9 calls WriteBloco_C, which calls WriteBloco_0, and that one runs
      // ExigeInicio().
      o << "  " << call(c.writes[i - 1]) << ";\n";
    } else if (portions && i > 0) {
      o << "  " << call(c.writes[0]) << ";\n";
    } else {
      o << "  ExigeInicio();\n";
    }
    // The generated code sets Gravado itself here, and does so before the end routine runs, so a
    // call back into this method from there returns at once.
    if (w.mode == BlockWrite::Mode::Closing) {
      o << "  WriteBloco9();\n  " << bloco << ".Gravado = true;\n";
      if (!c.end.empty()) o << "  " << c.end << "();\n";
      o << "}\n\n";
      continue;
    }
    const Record* open = OpenOf(b);
    if (!open) Fail(file_, w.line, "block " + w.block + " has no opening record");
    const Record* close = nullptr;
    std::vector<std::string> frame;  // the block's own records in table order
    // Table order becomes writing order, so the table has to list the opening record first and the
    // closing one last.
    for (const auto& code : b.records) {
      const Record& r = R(code);
      if (r.place == Place::Close) close = &r;
      if (r.place == Place::Open || r.place == Place::Close || (r.place == Place::Own && r.in.empty()))
        frame.push_back(code);
    }
    if (!close) Fail(file_, w.line, "block " + w.block + " has no closing record");
    if (portions) {
      // WritePortion receives the close request, whether the indicator says that there is no data,
      // and the opening and closing writers as calls it can make.
      std::string indField = open->ind.empty() ? "IND_MOV" : open->ind, indEnum = t_.movEnum;
      for (const auto& f : open->fields)
        if (f.name == open->ind) indEnum = f.type;
      o << "  WritePortion(\n      " << bloco << ", FechaBloco, " << bloco << ".Registro" << open->code << "->" << indField
        << " == " << indEnum << "::" << t_.movEmpty << ",\n      [this] { " << bloco << ".WriteRegistro" << open->code
        << "(); }, [this] { " << bloco << ".WriteRegistro" << close->code << "(); });\n}\n\n";
      continue;
    }
    std::string gate;
    for (const auto& term : w.gate) gate += (gate.empty() ? "" : " && ") + term;
    // Without a gate the condition is the literal true. The gate is evaluated in the component
    // when the block is written, not here.
    o << "  WriteBlock(" << bloco << ", " << (gate.empty() ? "true" : gate) << ", [this] {\n";
    for (const auto& code : frame) o << "    " << bloco << ".WriteRegistro" << code << "();\n";
    o << "  });\n}\n\n";
  }
  o << "}  // namespace " << t_.ns << "\n";
  return o.str();
}

// Always rewritten: the build runs the generator only when its inputs change.
void Write(const std::string& path, const std::string& text) {
  // Binary mode keeps the line ends as written, so the output does not depend on the platform that
  // runs the build.
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// Returns 0 when the files are written, 1 for an error in the table or in writing, and 2 for too
// few arguments.
int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: RecordGenerator <table> <output folder> <include prefix> <block>...\n";
    return 2;
  }
  try {
    const std::string file = argv[1], out = argv[2], prefix = argv[3];
    Table table = Parse(file);
    std::vector<std::string> asked(argv + 4, argv + argc), found;
    for (const auto& b : table.blocks) found.push_back(b.name);
    // The order counts as well as the names: A C does not match C A. The test comes before the
    // first file is written, so a mismatch leaves the output folder as it was.
    if (asked != found) throw std::runtime_error(file + ": the build lists other blocks than the table");
    Generator gen(table, file, prefix);
    for (const auto& b : table.blocks) {
      Write(out + "/Bloco_" + b.name + ".h", gen.Header(b));
      Write(out + "/Bloco_" + b.name + ".gen.cpp", gen.Source(b));
    }
    if (!table.component.cls.empty()) Write(out + "/Arquivo.gen.cpp", gen.ComponentSource());
  } catch (const std::exception& e) {
    // Also reached by what stoi and at() throw on a malformed number or a missing token; those
    // messages carry no table line.
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
