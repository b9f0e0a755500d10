/*
 * Keeps a dataset's rows in memory and moves them to and from a checksummed binary file. Saving
 * builds the whole image in a Writer, adds the CRC and hands it over for replacement in one piece.
 * Loading checks signature, version and CRC, parses everything into local variables, and only then
 * sets FieldDefs and pending_ and reopens. DoOpen is where the rows in pending_ enter the dataset,
 * so both must be set before Open. WriteValue and ReadValue have to change together.
 */
#include "platform/db/ClientDataSet.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/db/DatabaseError.h"
#include "platform/rtl/FileReplace.h"

namespace db {

namespace {

// File layout, little-endian:
//   "TRUMOCDS" | u16 version | u32 fields | per field: u16 name length, name,
//   u8 type, i32 size, u8 required | u32 rows | per row, per field: u8 present,
//   value | u32 CRC-32 of everything before it.
// Values: integer and currency (scaled) i64; float and dates f64; boolean u8;
// texts and blobs u32 length and bytes.
constexpr char kMagic[8] = {'T', 'R', 'U', 'M', 'O', 'C', 'D', 'S'};
constexpr std::uint16_t kVersion = 1;
// The most fields LoadFromFile accepts, so that a wild count is refused before any definition is
// read.
constexpr std::uint32_t kMaxFields = 4096;

// Collects the file image in memory. Number reverses the bytes on a big-endian machine, so the
// file is the same on every platform.
class Writer {
public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), p, p + size);
  }
  template <class T> void Number(T value) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    Bytes(raw, sizeof(T));
  }
  void Text(const std::string& s) {
    Number<std::uint32_t>(static_cast<std::uint32_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  std::vector<std::uint8_t>& Data() { return out_; }

private:
  std::vector<std::uint8_t> out_;
};

// Reads forward from pos_ and never past end_: every read goes through Take, the one place that
// checks the bounds. It holds references to the data and the file name, so both must outlive it.
class Reader {
public:
  Reader(const std::vector<std::uint8_t>& data, std::size_t end, const std::string& file)
      : data_(data), end_(end), file_(file) {}
  const std::uint8_t* Take(std::size_t size) {
    // Compared with what is left instead of adding to pos_, because a huge size could overflow the
    // sum. pos_ never passes end_, so the subtraction cannot wrap.
    if (size > end_ - pos_) Bad("arquivo truncado");
    const std::uint8_t* p = data_.data() + pos_;
    pos_ += size;
    return p;
  }
  template <class T> T Number() {
    std::uint8_t raw[sizeof(T)];
    // Copied out because numbers lie at any offset in the file and may not be aligned for T.
    std::memcpy(raw, Take(sizeof(T)), sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
  }
  std::string Text() {
    auto size = Number<std::uint32_t>();
    const auto* p = Take(size);
    return std::string(reinterpret_cast<const char*>(p), size);
  }
  bool AtEnd() const { return pos_ == end_; }
  [[noreturn]] void Bad(const std::string& reason) const {
    throw EDatabaseError("Arquivo de dados inválido (" + reason + "): " + file_);
  }

private:
  const std::vector<std::uint8_t>& data_;
  std::size_t end_;
  std::size_t pos_ = 0;
  const std::string& file_;
};

std::uint32_t Crc(const std::uint8_t* data, std::size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    // zlib takes the length as uInt, so larger data goes in pieces of at most 1 GiB. Each call
    // continues from the previous crc, and the result equals that of a single pass.
    uInt chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<std::uint32_t>(crc);
}

// A null takes one byte, the 0 mark, whatever the type. An integer that is present takes 1 + 8 = 9
// bytes.
void WriteValue(Writer& w, const rtl::Variant& v, TFieldType type) {
  if (v.IsNull()) {
    w.Number<std::uint8_t>(0);
    return;
  }
  w.Number<std::uint8_t>(1);
  switch (type) {
    case TFieldType::Integer: w.Number<std::int64_t>(v.AsInteger()); break;
    case TFieldType::Float: w.Number<double>(v.AsFloat()); break;
    // Stored as the scaled integer, so the amount comes back exactly, without a trip through
    // floating point.
    case TFieldType::Currency: w.Number<std::int64_t>(v.AsCurrency().Scaled()); break;
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: w.Number<double>(v.AsDateTime().Value()); break;
    case TFieldType::Boolean: w.Number<std::uint8_t>(v.AsBoolean() ? 1 : 0); break;
    case TFieldType::Blob: {
      const rtl::Blob& b = v.AsBlob();
      w.Number<std::uint32_t>(static_cast<std::uint32_t>(b.size()));
      w.Bytes(b.data(), b.size());
      break;
    }
    // A value already held as a string is written as it is; another kind is converted to text
    // first.
    default: w.Text(v.Get<std::string>() ? *v.Get<std::string>() : v.AsString()); break;
  }
}

rtl::Variant ReadValue(Reader& r, TFieldType type) {
  auto present = r.Number<std::uint8_t>();
  if (present == 0) return {};
  // A mark other than 0 or 1 means the reading is out of step with the layout, so nothing after it
  // can be relied on.
  if (present != 1) r.Bad("marca de valor desconhecida");
  switch (type) {
    case TFieldType::Integer: return static_cast<long long>(r.Number<std::int64_t>());
    case TFieldType::Float: return r.Number<double>();
    case TFieldType::Currency: return rtl::Currency::FromScaled(r.Number<std::int64_t>());
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: return rtl::TDateTime(r.Number<double>());
    case TFieldType::Boolean: return r.Number<std::uint8_t>() != 0;
    case TFieldType::Blob: {
      auto size = r.Number<std::uint32_t>();
      const auto* p = r.Take(size);
      return rtl::Blob(p, p + size);
    }
    default: return r.Text();
  }
}

}  // namespace

TClientDataSet::TClientDataSet(std::string name) : TDataSet(std::move(name)) {}

// Moves the rows out of pending_, so they serve one opening only: a later Open without a load
// starts empty. The structure is set before the rows go in.
void TClientDataSet::DoOpen() {
  std::vector<TFieldDef> defs(FieldDefs().begin(), FieldDefs().end());
  if (defs.empty()) Fail("nenhum campo definido");
  std::vector<TValues> rows = std::move(pending_);
  pending_.clear();
  SetStructure(defs);
  ReserveRows(rows.size());
  for (auto& row : rows) AddRow(std::move(row));
}

void TClientDataSet::CreateDataSet() {
  Close();
  // Drops rows left waiting for an opening, which DoOpen would otherwise add to the new dataset.
  pending_.clear();
  Open();
}

void TClientDataSet::EmptyDataSet() {
  CheckActive();
  Cancel();
  ReplaceRows({}, {});
}

// Writes the data fields only, which occupy the first DataFieldCount() positions of each stored
// row.
void TClientDataSet::SaveToFile(const std::string& fileName) const {
  CheckActive();
  Writer w;
  w.Bytes(kMagic, sizeof kMagic);
  w.Number<std::uint16_t>(kVersion);
  w.Number<std::uint32_t>(static_cast<std::uint32_t>(DataFieldCount()));
  for (int i = 0; i < DataFieldCount(); ++i) {
    const TField& f = Fields(i);
    w.Number<std::uint16_t>(static_cast<std::uint16_t>(f.FieldName().size()));
    w.Bytes(f.FieldName().data(), f.FieldName().size());
    w.Number<std::uint8_t>(static_cast<std::uint8_t>(f.DataType()));
    w.Number<std::int32_t>(f.Size());
    // Relies on data field i coming from definition i, so the two lists must keep the same order.
    w.Number<std::uint8_t>(FieldDefs()[i].Required ? 1 : 0);
  }
  auto rows = StoredRows();
  w.Number<std::uint32_t>(static_cast<std::uint32_t>(rows.size()));
  for (std::span<const rtl::Variant> row : rows)
    for (int i = 0; i < DataFieldCount(); ++i) WriteValue(w, row[i], Fields(i).DataType());
  // The CRC is computed before Number appends it, so it does not cover its own four bytes.
  w.Number<std::uint32_t>(Crc(w.Data().data(), w.Data().size()));

  try {
    rtl::ReplaceFile(fileName, std::string_view(reinterpret_cast<const char*>(w.Data().data()), w.Data().size()));
  } catch (const std::runtime_error& e) {
    throw EDatabaseError(e.what());  // names the file and the reason ("disco cheio; ...")
  }
}

void TClientDataSet::LoadFromFile(const std::string& fileName) {
  rtl::RemoveInterruptedSaves(fileName);
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EDatabaseError("Não foi possível abrir o arquivo: " + fileName);
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EDatabaseError("Não foi possível ler o arquivo: " + fileName);

  Reader header(data, data.size(), fileName);
  // The size is tested first, since memcmp would read past the end of a shorter file.
  if (data.size() < sizeof kMagic || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
    header.Bad("não é um arquivo de conjunto de dados");
  header.Take(sizeof kMagic);
  auto version = header.Number<std::uint16_t>();
  // Tested before the CRC, so a file of another version is reported as such and not as damaged.
  if (version != kVersion) header.Bad("versão " + std::to_string(version) + " desconhecida");
  // 8 + 2 + 4 = 14 bytes at least, which keeps the subtraction below from wrapping.
  if (data.size() < sizeof kMagic + 2 + 4) header.Bad("arquivo truncado");
  std::size_t body = data.size() - 4;
  // This reader spans the whole file, because the CRC lies beyond body.
  Reader crcReader(data, data.size(), fileName);
  crcReader.Take(body);
  if (crcReader.Number<std::uint32_t>() != Crc(data.data(), body)) header.Bad("arquivo truncado ou corrompido");

  // Ends at body, so no field or row can take the CRC bytes for data.
  Reader r(data, body, fileName);
  r.Take(sizeof kMagic + 2);
  TFieldDefs defs;
  auto fieldCount = r.Number<std::uint32_t>();
  if (fieldCount == 0 || fieldCount > kMaxFields) r.Bad("número de campos inválido");
  for (std::uint32_t i = 0; i < fieldCount; ++i) {
    auto length = r.Number<std::uint16_t>();
    std::string name(reinterpret_cast<const char*>(r.Take(length)), length);
    auto type = r.Number<std::uint8_t>();
    auto size = r.Number<std::int32_t>();
    bool required = r.Number<std::uint8_t>() != 0;
    // Checked before the cast to the enum. A type added outside the range Integer to Blob would be
    // refused here.
    if (type < static_cast<std::uint8_t>(TFieldType::Integer) || type > static_cast<std::uint8_t>(TFieldType::Blob))
      r.Bad("tipo de campo desconhecido");
    // Fields are matched by name elsewhere, so a name must be present and unique.
    if (name.empty() || defs.IndexOf(name) >= 0 || size < 0) r.Bad("definição de campo inválida");
    defs.Add(name, static_cast<TFieldType>(type), size, required);
  }
  auto rowCount = r.Number<std::uint32_t>();
  std::vector<TValues> rows;
  // The count comes from the file, and a row takes at least one byte per field. With a body of 100
  // bytes, a claim of a million rows reserves 100 and then fails in Take.
  rows.reserve(std::min<std::uint32_t>(rowCount, static_cast<std::uint32_t>(body)));
  for (std::uint32_t row = 0; row < rowCount; ++row) {
    TValues values;
    values.reserve(fieldCount);
    for (std::uint32_t i = 0; i < fieldCount; ++i) values.push_back(ReadValue(r, defs[i].DataType));
    rows.push_back(std::move(values));
  }
  if (!r.AtEnd()) r.Bad("dados além do fim");

  // Everything read: only now the dataset changes.
  Close();
  // Set between Close and Open, because Open builds the dataset from these two.
  FieldDefs() = defs;
  pending_ = std::move(rows);
  Open();
}

void TClientDataSet::CopyDataSet(const TDataSet& source) {
  if (&source == this) Fail("um conjunto de dados não pode ser copiado para si mesmo");
  if (!source.Active()) Fail("o conjunto de dados de origem está fechado");
  if (!Active()) {
    FieldDefs().Clear();
    for (int i = 0; i < source.FieldCount(); ++i) {
      const TField& f = source.Fields(i);
      // Calculated fields of the source are left out of the new structure.
      if (!f.Calculated()) FieldDefs().Add(f.FieldName(), f.DataType(), f.Size(), f.Required);
    }
    CreateDataSet();
  }
  Cancel();
  // from[i] is the source position of field i, or -1 when the source has no such name. Fields A,
  // B, C against a source of C, A give 1, -1, 0.
  std::vector<int> from(DataFieldCount(), -1);
  for (int i = 0; i < DataFieldCount(); ++i)
    if (const TField* f = source.FindField(Fields(i).FieldName())) from[i] = f->Index();
  std::vector<TValues> rows;
  // The present rows go first and the source's follow, which makes the replacement below an
  // append. Only the data values are copied, not what may follow them in the row.
  for (std::span<const rtl::Variant> row : StoredRows()) rows.emplace_back(row.begin(), row.begin() + DataFieldCount());
  for (int r = 0; r < source.RecordCount(); ++r) {
    TValues values(DataFieldCount());
    // Coerce adapts the value to this dataset's field, whose type may differ from the source's.
    for (int i = 0; i < DataFieldCount(); ++i)
      if (from[i] >= 0) values[i] = Fields(i).Coerce(source.RowValue(r, from[i]));
    rows.push_back(std::move(values));
  }
  ReplaceRows(std::move(rows), {});
}

}  // namespace db
