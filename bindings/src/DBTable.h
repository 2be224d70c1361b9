// The data-access classes as scripts see them: types, constants and classes with their members, in
// registration order. The one table both sides of the plug-in read (DBPlugin.cpp): the compiler
// gets the declarations, the class importer a binding per class and member.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ostrel/front/CompileTimeClasses.h"

namespace ostrel::bindings::db {

// Both views point at string literals, which live as long as the program, so a row owns nothing
// and the table is built at compile time. The declaration is the text after the equals sign of a
// Pascal type section: TLocateOptions with "set of TLocateOption" reads as type TLocateOptions =
// set of TLocateOption.
struct TypeRow {
  std::string_view name;
  std::string_view declaration;
};

// The value is kept in 64 bits here although scripts see an Integer, so a new row has to stay
// within the 32-bit range; the present ones run from 1 to 32.
struct ConstantRow {
  std::string_view name;
  std::int64_t value;  // an Integer
};

// The type text holds one name for a plain property and more for an indexed one. "Variant string"
// is a Variant looked up by a string, "TFieldDef Integer" a TFieldDef looked up by position.
// allTypesKnown in DeclarationText.h cuts this text at single spaces, so a doubled space would
// make it ask the compiler for a type with an empty name.
struct DbProperty {
  std::string_view name;
  std::string_view types;  // the property type, then the index types
  front::TPSPropertyAccess access;
};

// A row holds only what its class adds to the parent; the rest is reached through the parent's
// name. The spans refer to the arrays above kClasses and copy nothing, so those arrays have to be
// of static storage. An empty {} means that the class adds no methods or no properties.
struct ClassRow {
  std::string_view name;
  std::string_view parent;  // a class of this table or of the classes plug-in
  std::span<const std::string_view> methods;
  std::span<const DbProperty> properties;
  // Has to be spelled like a property of the same row, and one with an index type, since it is
  // what a script reaches by putting brackets straight after the object. For TDataSet it is
  // FieldValues, so DataSet['Name'] means DataSet.FieldValues['Name'].
  std::string_view defaultProperty;  // empty: none
};

// Short names that keep the property rows readable. Without inline they are private to each
// translation unit, unlike the tables below, which are inline and so one object for the whole
// program; the tables use just their values.
constexpr front::TPSPropertyAccess RW = front::TPSPropertyAccess::ReadWrite;
constexpr front::TPSPropertyAccess RO = front::TPSPropertyAccess::ReadOnly;

// The ordinal of an enumerated value is its place in the parentheses: dsInactive is 0, dsBrowse 1,
// dsEdit 2. A value put in the middle would shift those after it, so the order is part of the
// contract with the host. An element type stands before its set, as TUpdateStatus before
// TUpdateStatusSet. The event rows name TField and TDataSet, which are rows of kClasses. Missing
// spaces after commas do no harm, as forEachEnumValue trims the names it cuts out.
inline constexpr TypeRow kTypes[] = {
    {"TFieldType", "(ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime, ftDateTime,ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd)"},
    {"TDataSetState", "(dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening)"},
    {"TLocateOption", "(loCaseInsensitive, loPartialKey)"},
    {"TLocateOptions", "set of TLocateOption"},
    {"TUpdateStatus", "(usUnmodified, usModified, usInserted, usDeleted)"},
    {"TUpdateStatusSet", "set of TUpdateStatus"},
    {"TParamType", "Byte"},
    {"TDefUpdateMethod", "procedure"},
    {"TFieldAttributes", "Byte"},
    {"TIndexOptions", "Byte"},
    {"TFieldKinds", "Byte"},
    {"TProviderFlags", "Byte"},
    {"TFieldNotifyEvent", "procedure (Sender: TField)"},
    {"TFieldGetTextEvent", "procedure (Sender: TField; var Text: string; DisplayText: Boolean)"},
    {"TFieldSetTextEvent", "procedure (Sender: TField; const Text: string)"},
    {"TAutoRefreshFlag", "(arNone, arAutoInc, arDefault)"},
    {"LargeInt", "Int64"},
    {"TBlobType", "Byte"},
    {"TBlobData", "string"},
    {"TDataAction", "(daFail, daAbort, daRetry)"},
    {"TBlobStreamMode", "(bmRead, bmWrite, bmReadWrite)"},
    {"TDataOperation", "procedure"},
    {"TDataSetNotifyEvent", "procedure (Dataset: TDataSet)"},
    {"TDataSetErrorEvent", "procedure (Dataset: TDataSet; E: TObject; var Action: TDataAction)"},
    {"TFilterRecordEvent", "procedure (Dataset: TDataSet; var Accept: Boolean)"},
};

// Flags for the types that kTypes declares as Byte instead of as sets, so scripts combine them by
// adding: ixPrimary + ixUnique is 3. Values start again at 1 for each prefix, and the largest sum,
// 1 + 2 + 4 + 8 + 16 + 32 = 63, still fits a Byte. ptInputOutput is a bit of its own, 8, and
// differs from ptInput + ptOutput, which gives 6.
inline constexpr ConstantRow kConstants[] = {
    {"faHiddenCol", 1},
    {"faReadOnly", 2},
    {"faRequired", 4},
    {"faLink", 8},
    {"faUnNamed", 16},
    {"faFixed", 32},
    {"ixPrimary", 1},
    {"ixUnique", 2},
    {"ixDescending", 4},
    {"ixCaseInsensitive", 8},
    {"ixExpression", 16},
    {"ixNonMaintained", 32},
    {"fkData", 1},
    {"fkCalculated", 2},
    {"fkLookup", 4},
    {"fkInternalCalc", 8},
    {"fkAggregate", 16},
    {"pfInUpdate", 1},
    {"pfInWhere", 2},
    {"pfInKey", 4},
    {"pfHidden", 8},
    {"ptUnknown", 1},
    {"ptInput", 2},
    {"ptOutput", 4},
    {"ptInputOutput", 8},
    {"ptResult", 16},
};

// Each text is a whole Pascal heading, and memberName gets the name out of it: it starts after the
// first space and stops at a parenthesis, colon, semicolon, space or the end. "function
// ActiveBuffer: PChar" gives ActiveBuffer, "procedure Append" gives Append. A heading therefore
// needs its leading keyword, and a name is written without a class prefix.
inline constexpr std::string_view kDataSetMethods[] = {
    "function ActiveBuffer: PChar",
    "procedure Append",
    "procedure AppendRecord(const Values: array of const)",
    "procedure Cancel",
    "procedure CheckBrowseMode",
    "procedure ClearFields",
    "procedure Close",
    "function ControlsDisabled: Boolean",
    "function CreateBlobStream(Field: TField; Mode: TBlobStreamMode): TStream",
    "procedure CursorPosChanged",
    "procedure Delete",
    "procedure DisableControls",
    "procedure Edit",
    "procedure EnableControls",
    "function FieldByName(const FieldName: string): TField",
    "function FindField(const FieldName: string): TField",
    "function FindFirst: Boolean",
    "function FindLast: Boolean",
    "function FindNext: Boolean",
    "function FindPrior: Boolean",
    "procedure First",
    "function GetCurrentRecord(Buffer: PChar): Boolean",
    "procedure GetFieldNames(List: TStrings)",
    "procedure Insert",
    "procedure InsertRecord(const Values: array of const)",
    "function IsEmpty: Boolean",
    "function IsLinkedTo(DataSource: TDataSource): Boolean",
    "function IsSequenced: Boolean",
    "procedure Last",
    "function Locate(const KeyFields: string; const KeyValues: Variant; Options: TLocateOptions): Boolean",
    "function Lookup(const KeyFields: string; const KeyValues: Variant; const ResultFields: string): Variant",
    "function MoveBy(Distance: Integer): Integer",
    "procedure Next",
    "procedure Open",
    "procedure Post",
    "procedure Prior",
    "procedure Refresh",
    "procedure SetFields(const Values: array of const)",
    "function Translate(Src, Dest: PChar; ToOem: Boolean): Integer",
    "procedure UpdateCursorPos",
    "procedure UpdateRecord",
    "function UpdateStatus: TUpdateStatus",
};
// FieldValues is the one indexed property here and the default of the class. The event properties
// use the procedure types of kTypes, so their parameter lists are changed there and not here. Some
// rows name types without a row in this header, such as TFilterOptions and TDataSetDesigner; for
// these allTypesKnown answers false unless the compiler has them from elsewhere.
inline constexpr DbProperty kDataSetProperties[] = {
    {"AggFields", "TFields", RO},
    {"BOF", "Boolean", RO},
    {"CanModify", "Boolean", RO},
    {"DataSetField", "TDataSetField", RW},
    {"DataSource", "TDataSource", RO},
    {"DefaultFields", "Boolean", RO},
    {"Designer", "TDataSetDesigner", RO},
    {"EOF", "Boolean", RO},
    {"BlockReadSize", "Integer", RW},
    {"FieldCount", "Integer", RO},
    {"FieldDefs", "TFieldDefs", RW},
    {"FieldDefList", "TFieldDefList", RO},
    {"Fields", "TFields", RO},
    {"FieldList", "TFieldList", RO},
    {"FieldValues", "Variant string", RW},
    {"Found", "Boolean", RO},
    {"IsUnidirectional", "Boolean", RO},
    {"Modified", "Boolean", RO},
    {"ObjectView", "Boolean", RW},
    {"RecordCount", "Integer", RO},
    {"RecNo", "Integer", RW},
    {"RecordSize", "Word", RO},
    {"SparseArrays", "Boolean", RW},
    {"State", "TDataSetState", RO},
    {"Filter", "string", RW},
    {"Filtered", "Boolean", RW},
    {"FilterOptions", "TFilterOptions", RW},
    {"Active", "Boolean", RW},
    {"AutoCalcFields", "Boolean", RW},
    {"BeforeOpen", "TDataSetNotifyEvent", RW},
    {"AfterOpen", "TDataSetNotifyEvent", RW},
    {"BeforeClose", "TDataSetNotifyEvent", RW},
    {"AfterClose", "TDataSetNotifyEvent", RW},
    {"BeforeInsert", "TDataSetNotifyEvent", RW},
    {"AfterInsert", "TDataSetNotifyEvent", RW},
    {"BeforeEdit", "TDataSetNotifyEvent", RW},
    {"AfterEdit", "TDataSetNotifyEvent", RW},
    {"BeforePost", "TDataSetNotifyEvent", RW},
    {"AfterPost", "TDataSetNotifyEvent", RW},
    {"BeforeCancel", "TDataSetNotifyEvent", RW},
    {"AfterCancel", "TDataSetNotifyEvent", RW},
    {"BeforeDelete", "TDataSetNotifyEvent", RW},
    {"AfterDelete", "TDataSetNotifyEvent", RW},
    {"BeforeScroll", "TDataSetNotifyEvent", RW},
    {"AfterScroll", "TDataSetNotifyEvent", RW},
    {"BeforeRefresh", "TDataSetNotifyEvent", RW},
    {"AfterRefresh", "TDataSetNotifyEvent", RW},
    {"OnCalcFields", "TDataSetNotifyEvent", RW},
    {"OnDeleteError", "TDataSetErrorEvent", RW},
    {"OnEditError", "TDataSetErrorEvent", RW},
    {"OnFilterRecord", "TFilterRecordEvent", RW},
    {"OnNewRecord", "TDataSetNotifyEvent", RW},
    {"OnPostError", "TDataSetErrorEvent", RW},
};
// Reaches the typed field classes through their parent names: TSmallintField leads to
// TIntegerField, then TNumericField, then TField. A method added here is thus offered on all of
// them.
inline constexpr std::string_view kFieldMethods[] = {
    "procedure Clear",
    "procedure FocusControl",
    "function IsValidChar(InputChar: Char): Boolean",
    "procedure RefreshLookupList",
    "procedure SetFieldType(Value: TFieldType)",
};
// EditMask and EditMaskPtr appear first as TEditMask and again as string. With TEditMask unknown
// to the compiler, allTypesKnown rejects the first pair, while the second asks for nothing but
// string. Value is a Variant at this level; typed descendants such as TStringField and
// TIntegerField declare it again with their own type.
inline constexpr DbProperty kFieldProperties[] = {
    {"AsBCD", "TBCD", RW},
    {"AsBoolean", "Boolean", RW},
    {"AsCurrency", "Currency", RW},
    {"AsDateTime", "TDateTime", RW},
    {"AsFloat", "Double", RW},
    {"AsInteger", "LongInt", RW},
    {"AsString", "string", RW},
    {"AsVariant", "Variant", RW},
    {"AttributeSet", "string", RW},
    {"Calculated", "Boolean", RW},
    {"CanModify", "Boolean", RO},
    {"CurValue", "Variant", RO},
    {"Dataset", "TDataSet", RW},
    {"DataSize", "Integer", RO},
    {"DataType", "TFieldType", RO},
    {"DisplayName", "string", RO},
    {"DisplayText", "string", RO},
    {"EditMask", "TEditMask", RW},
    {"EditMaskPtr", "TEditMask", RO},
    {"EditMask", "string", RW},
    {"EditMaskPtr", "string", RO},
    {"FieldNo", "Integer", RO},
    {"FullName", "string", RO},
    {"IsIndexField", "Boolean", RO},
    {"IsNull", "Boolean", RO},
    {"Lookup", "Boolean", RW},
    {"LookupList", "TLookupList", RO},
    {"NewValue", "Variant", RW},
    {"Offset", "Integer", RO},
    {"OldValue", "Variant", RO},
    {"ParentField", "TObjectField", RW},
    {"Size", "Integer", RW},
    {"Text", "string", RW},
    {"ValidChars", "TFieldChars", RW},
    {"Value", "Variant", RW},
    {"Alignment", "TAlignment", RW},
    {"AutoGenerateValue", "TAutoRefreshFlag", RW},
    {"CustomConstraint", "string", RW},
    {"ConstraintErrorMessage", "string", RW},
    {"DefaultExpression", "string", RW},
    {"DisplayLabel", "string", RW},
    {"DisplayWidth", "Integer", RW},
    {"FieldKind", "TFieldKind", RW},
    {"FieldName", "string", RW},
    {"HasConstraints", "Boolean", RO},
    {"Index", "Integer", RW},
    {"ImportedConstraint", "string", RW},
    {"LookupDataSet", "TDataSet", RW},
    {"LookupKeyFields", "string", RW},
    {"LookupResultField", "string", RW},
    {"KeyFields", "string", RW},
    {"LookupCache", "Boolean", RW},
    {"Origin", "string", RW},
    {"ProviderFlags", "TProviderFlags", RW},
    {"ReadOnly", "Boolean", RW},
    {"Required", "Boolean", RW},
    {"Visible", "Boolean", RW},
    {"OnChange", "TFieldNotifyEvent", RW},
    {"OnGetText", "TFieldGetTextEvent", RW},
    {"OnSetText", "TFieldSetTextEvent", RW},
    {"OnValidate", "TFieldNotifyEvent", RW},
};
// Find appears here although TDefCollection has one too: this one returns a TFieldDef, so a script
// can use the result without a cast. In Add the DataType is a value of TFieldType, for example
// ftString.
inline constexpr std::string_view kFieldDefsMethods[] = {
    "constructor Create(AOwner: TPersistent)",
    "function AddFieldDef: TFieldDef",
    "function Find(const Name: string): TFieldDef",
    "procedure Update",
    "procedure Add(const Name: string; DataType: TFieldType; Size: Integer; Required: Boolean)",
};
// Items is indexed by Integer and is the default property, so FieldDefs[0] and FieldDefs.Items[0]
// mean the same. ParentDef is read-only: a script can follow the nesting upwards but not move a
// collection.
inline constexpr DbProperty kFieldDefsProperties[] = {
    {"HiddenFields", "Boolean", RW},
    {"Items", "TFieldDef Integer", RW},
    {"ParentDef", "TFieldDef", RO},
};
// Options in Add is the Byte type TIndexOptions, filled from the ix constants: a unique,
// descending index passes ixUnique + ixDescending, which is 2 + 4 = 6. As in TFieldDefs, Find is
// declared again for its narrower result type.
inline constexpr std::string_view kIndexDefsMethods[] = {
    "constructor Create(ADataSet: TDataSet)",
    "function AddIndexDef: TIndexDef",
    "function Find(const Name: string): TIndexDef",
    "procedure Update",
    "function FindIndexForFields(const Fields: string): TIndexDef",
    "function GetIndexForFields(const Fields: string; CaseInsensitive: Boolean): TIndexDef",
    "procedure Add(const Name, Fields: string; Options: TIndexOptions)",
};
// The default property of TIndexDefs; Dataset and Updated come from TDefCollection and are not
// repeated.
inline constexpr DbProperty kIndexDefsProperties[] = {
    {"Items", "TIndexDef Integer", RW},
};
// FieldValues is looked up by position here and by name in TDataSet. Nor is it the default
// property of TObjectField, so a script has to write it out: Field.FieldValues[0].
inline constexpr DbProperty kObjectFieldProperties[] = {
    {"FieldCount", "Integer", RO},
    {"Fields", "TFields", RO},
    {"FieldValues", "Variant Integer", RW},
    {"UnNamed", "Boolean", RO},
    {"ObjectType", "string", RW},
};
// The BlobType parameters are plain Bytes for the compiler, so it does not hold a script to a list
// of named blob types.
inline constexpr std::string_view kParamMethods[] = {
    "procedure AssignField(Field: TField)",
    "procedure AssignFieldValue(Field: TField; const Value: Variant)",
    "procedure Clear",
    "function GetDataSize: Integer",
    "procedure LoadFromFile(const FileName: string; BlobType: TBlobType)",
    "procedure LoadFromStream(Stream: TStream; BlobType: TBlobType)",
};
// The names do not map one to one onto those of TField: AsBCD is a Currency here and a TBCD there,
// and the TBCD access of a parameter is AsFMTBCD. AsSmallInt and AsWord are declared as LongInt,
// so the compiler accepts values wider than their names suggest. AsDate and AsTime share TDateTime
// with AsDateTime.
inline constexpr DbProperty kParamProperties[] = {
    {"AsBCD", "Currency", RW},
    {"AsFMTBCD", "TBCD", RW},
    {"AsBlob", "TBlobData", RW},
    {"AsBoolean", "Boolean", RW},
    {"AsCurrency", "Currency", RW},
    {"AsDate", "TDateTime", RW},
    {"AsDateTime", "TDateTime", RW},
    {"AsFloat", "Double", RW},
    {"AsInteger", "LongInt", RW},
    {"AsSmallInt", "LongInt", RW},
    {"AsMemo", "string", RW},
    {"AsString", "string", RW},
    {"AsTime", "TDateTime", RW},
    {"AsWord", "LongInt", RW},
    {"Bound", "Boolean", RW},
    {"IsNull", "Boolean", RO},
    {"NativeStr", "string", RW},
    {"Text", "string", RW},
    {"DataType", "TFieldType", RW},
    {"Precision", "Integer", RW},
    {"NumericScale", "Integer", RW},
    {"Size", "Integer", RW},
    {"Name", "string", RW},
    {"ParamType", "TParamType", RW},
    {"Value", "Variant", RW},
};
// CreateParam mixes two kinds of type: FldType is an enumerated value, while ParamType is a Byte
// from the pt constants, so ptInput arrives as 2.
inline constexpr std::string_view kParamsMethods[] = {
    "procedure AssignValues(Value: TParams)",
    "procedure AddParam(Value: TParam)",
    "procedure RemoveParam(Value: TParam)",
    "function CreateParam(FldType: TFieldType; const ParamName: string; ParamType: TParamType): TParam",
    "function IsEqual(Value: TParams): Boolean",
    "function ParseSQL(SQL: string; DoCreate: Boolean): string",
    "function ParamByName(const Value: string): TParam",
    "function FindParam(const Value: string): TParam",
};
// Two indexed properties, by position and by name. The TParams row names neither as default, so
// brackets straight after the object do not compile through this table; a script writes
// Params.Items[0] or Params.ParamValues['Id'].
inline constexpr DbProperty kParamsProperties[] = {
    {"Items", "TParam Integer", RW},
    {"ParamValues", "Variant string", RW},
};
// TFieldDef and TIndexDef get Name from here through their parent, which is why their own lists
// leave it out.
inline constexpr DbProperty kNamedItemProperties[] = {
    {"Name", "string", RW},
};
// Find is typed for the common base TNamedItem. TFieldDefs and TIndexDefs replace it with their
// own item type and take GetItemNames and IndexOf as they are.
inline constexpr std::string_view kDefCollectionMethods[] = {
    "function Find(const AName: string): TNamedItem",
    "procedure GetItemNames(List: TStrings)",
    "function IndexOf(const AName: string): Integer",
};
// Shared by TFieldDefs and TIndexDefs. Dataset can only be read, so a script cannot attach an
// existing collection to another data set by assignment.
inline constexpr DbProperty kDefCollectionProperties[] = {
    {"Dataset", "TDataSet", RO},
    {"Updated", "Boolean", RW},
};
// A definition can hold others: AddChild returns the new TFieldDef, and the ChildDefs property
// gives the children as a TFieldDefs. CreateField names TObjectField, TComponent and TField, so
// those classes have to be known when its heading is compiled.
inline constexpr std::string_view kFieldDefMethods[] = {
    "function AddChild: TFieldDef",
    "function CreateField(Owner: TComponent; ParentField: TObjectField; const FieldName: string; CreateChildren: Boolean): TField",
    "function HasChildDefs: Boolean",
};
// Attributes is a Byte made up from the fa constants: a field that is read-only and required has 2
// + 4 = 6. TFieldClass, the type of FieldClass, has no row in this header.
inline constexpr DbProperty kFieldDefProperties[] = {
    {"FieldClass", "TFieldClass", RO},
    {"FieldNo", "Integer", RW},
    {"InternalCalcField", "Boolean", RW},
    {"ParentDef", "TFieldDef", RO},
    {"Required", "Boolean", RW},
    {"Attributes", "TFieldAttributes", RW},
    {"ChildDefs", "TFieldDefs", RW},
    {"DataType", "TFieldType", RW},
    {"Precision", "Integer", RW},
    {"Size", "Integer", RW},
};
// Name and Fields share one type in "const Name, Fields: string", yet count as two parameters, so
// the constructor takes four.
inline constexpr std::string_view kIndexDefMethods[] = {
    "constructor Create(Owner: TIndexDefs; const Name, Fields: string; Options: TIndexOptions)",
};
// FieldExpression is read-only beside the writable Expression and Fields. Options takes the same
// ix sums as Add of TIndexDefs.
inline constexpr DbProperty kIndexDefProperties[] = {
    {"FieldExpression", "string", RO},
    {"CaseInsFields", "string", RW},
    {"DescFields", "string", RW},
    {"Expression", "string", RW},
    {"Fields", "string", RW},
    {"Options", "TIndexOptions", RW},
    {"Source", "string", RW},
    {"GroupingLevel", "Integer", RW},
};
// Base of TFieldDefList and TFieldList, which add just typed lookups. The constructor takes the
// data set, since the property that shows it cannot be assigned.
inline constexpr std::string_view kFlatListMethods[] = {
    "constructor Create(ADataSet: TDataSet)",
    "procedure Update",
};
// Read-only, in line with the constructor above being the place where the data set is given.
inline constexpr DbProperty kFlatListProperties[] = {
    {"Dataset", "TDataSet", RO},
};
// The same two names as in kFieldListMethods, but with TFieldDef as the result. They sit in the
// two descendants and not in TFlatList because the result type differs.
inline constexpr std::string_view kFieldDefListMethods[] = {
    "function FieldByName(const Name: string): TFieldDef",
    "function Find(const Name: string): TFieldDef",
};
// Indexed but not named as the default in the class row, so a script writes List.FieldDefs[0] in
// full.
inline constexpr DbProperty kFieldDefListProperties[] = {
    {"FieldDefs", "TFieldDef Integer", RO},
};
// The counterpart of kFieldDefListMethods for live fields: the result is a TField.
inline constexpr std::string_view kFieldListMethods[] = {
    "function FieldByName(const Name: string): TField",
    "function Find(const Name: string): TField",
};
// The default property of TFieldList, so List[0] works here, unlike for TFieldDefList. It is
// read-only, while the Fields property of TFields can be written.
inline constexpr DbProperty kFieldListProperties[] = {
    {"Fields", "TField Integer", RO},
};
// TFields descends straight from TObject, so nothing of the string list behind TFlatList is on
// offer and the list operations have to be declared here. FieldByNumber goes by a field's number,
// the Fields property by its position in the list.
inline constexpr std::string_view kFieldsMethods[] = {
    "constructor Create(ADataSet: TDataSet)",
    "procedure Add(Field: TField)",
    "procedure CheckFieldName(const FieldName: string)",
    "procedure CheckFieldNames(const FieldNames: string)",
    "procedure Clear",
    "function FindField(const FieldName: string): TField",
    "function FieldByName(const FieldName: string): TField",
    "function FieldByNumber(FieldNo: Integer): TField",
    "procedure GetFieldNames(List: TStrings)",
    "function IndexOf(Field: TField): Integer",
    "procedure Remove(Field: TField)",
};
// Count is declared here because the parent, TObject, has none to inherit.
inline constexpr DbProperty kFieldsProperties[] = {
    {"Count", "Integer", RO},
    {"Dataset", "TDataSet", RO},
    {"Fields", "TField Integer", RW},
};
// Keys and values are Variants, so one list serves lookup fields of different types. The heading
// "constructor Create" has no parameters; memberName then runs to the end of the text.
inline constexpr std::string_view kLookupListMethods[] = {
    "constructor Create",
    "procedure Add(const AKey, AValue: Variant)",
    "procedure Clear",
    "function ValueOfKey(const AKey: Variant): Variant",
};
// Value narrows the Variant of TField to string. TWideStringField inherits FixedChar and
// Transliterate from this list.
inline constexpr DbProperty kStringFieldProperties[] = {
    {"Value", "string", RW},
    {"FixedChar", "Boolean", RW},
    {"Transliterate", "Boolean", RW},
};
// Replaces the string Value of TStringField once more, so that the text is not forced through the
// narrower string type.
inline constexpr DbProperty kWideStringFieldProperties[] = {
    {"Value", "WideString", RW},
};
// Shared by the integer, large integer, float and both BCD field classes. TDateTimeField is no
// descendant of TNumericField and so declares its own DisplayFormat.
inline constexpr DbProperty kNumericFieldProperties[] = {
    {"DisplayFormat", "string", RW},
    {"EditFormat", "string", RW},
};
// Also serves TSmallintField, TWordField and TAutoIncField, which add nothing: for the compiler
// their limits are LongInt too, not the range of the smaller type.
inline constexpr DbProperty kIntegerFieldProperties[] = {
    {"Value", "LongInt", RW},
    {"MaxValue", "LongInt", RW},
    {"MinValue", "LongInt", RW},
};
// LargeInt is the row of kTypes that stands for Int64. The parent is TNumericField and not
// TIntegerField, so there are no LongInt limits to inherit, and AsLargeInt gives the full width
// where AsInteger of TField is a LongInt.
inline constexpr DbProperty kLargeintFieldProperties[] = {
    {"AsLargeInt", "LargeInt", RW},
    {"Value", "LargeInt", RW},
    {"MaxValue", "LargeInt", RW},
    {"MinValue", "LargeInt", RW},
};
// Currency in this list is a Boolean property that happens to share its name with the built-in
// type. TCurrencyField adds no members to these.
inline constexpr DbProperty kFloatFieldProperties[] = {
    {"Value", "Double", RW},
    {"Currency", "Boolean", RW},
    {"MaxValue", "Double", RW},
    {"MinValue", "Double", RW},
    {"Precision", "Integer", RW},
};
// DisplayValues is a single string, not a list or a pair of properties.
inline constexpr DbProperty kBooleanFieldProperties[] = {
    {"Value", "Boolean", RW},
    {"DisplayValues", "string", RW},
};
// TDateField and TTimeField inherit both rows, so their Value is a full TDateTime as well.
inline constexpr DbProperty kDateTimeFieldProperties[] = {
    {"Value", "TDateTime", RW},
    {"DisplayFormat", "string", RW},
};
// Value and the limits are Currency, which keeps four decimals; a field that needs more goes
// through TFMTBCDField, whose Value is a TBCD.
inline constexpr DbProperty kBCDFieldProperties[] = {
    {"Value", "Currency", RW},
    {"Currency", "Boolean", RW},
    {"MaxValue", "Currency", RW},
    {"MinValue", "Currency", RW},
    {"Precision", "Integer", RW},
};
// The limits are strings although Value is a TBCD, so a script compares or copies them as text and
// cannot assign one to Value without converting it.
inline constexpr DbProperty kFMTBCDFieldProperties[] = {
    {"Value", "TBCD", RW},
    {"Currency", "Boolean", RW},
    {"MaxValue", "string", RW},
    {"MinValue", "string", RW},
    {"Precision", "Integer", RW},
};
// TMemoField and TGraphicField take these four from their parent. The loaders have no BlobType
// parameter, unlike those of TParam; the type is the field's own property.
inline constexpr std::string_view kBlobFieldMethods[] = {
    "procedure LoadFromFile(const FileName: string)",
    "procedure LoadFromStream(Stream: TStream)",
    "procedure SaveToFile(const FileName: string)",
    "procedure SaveToStream(Stream: TStream)",
};
// Modified can be written here, while that of TDataSet is read-only. Value is a string, so binary
// content travels as string data.
inline constexpr DbProperty kBlobFieldProperties[] = {
    {"BlobSize", "Integer", RO},
    {"Modified", "Boolean", RW},
    {"Value", "string", RW},
    {"Transliterate", "Boolean", RW},
    {"BlobType", "TBlobType", RW},
    {"GraphicHeader", "Boolean", RW},
};
// NestedDataSet can only be read: a script works with the rows inside the field through it but
// does not exchange the data set.
inline constexpr DbProperty kDataSetFieldProperties[] = {
    {"NestedDataSet", "TDataSet", RO},
    {"IncludeObjectField", "Boolean", RW},
};
// The single addition of TReferenceField, the end of the longest chain of fields: TDataSetField,
// TObjectField, TField.
inline constexpr DbProperty kReferenceFieldProperties[] = {
    {"ReferenceTableName", "string", RW},
};

// A parent may stand below its child: TFieldDefs and TIndexDefs come before TDefCollection, so
// code that walks the rows cannot count on having met the parent already. TCollectionItem,
// TCollection, TOwnedCollection, TStringList, TComponent and TObject have no row and have to be
// registered beforehand. Rows with two empty lists, such as TDataSource or TMemoField, still
// matter, as they make the name usable as a type and as a parent.
inline constexpr ClassRow kClasses[] = {
    {"TDataSet", "TComponent", kDataSetMethods, kDataSetProperties, "FieldValues"},
    {"TField", "TComponent", kFieldMethods, kFieldProperties, ""},
    {"TFieldDefs", "TDefCollection", kFieldDefsMethods, kFieldDefsProperties, "Items"},
    {"TIndexDefs", "TDefCollection", kIndexDefsMethods, kIndexDefsProperties, "Items"},
    {"TObjectField", "TField", {}, kObjectFieldProperties, ""},
    {"TDataLink", "TComponent", {}, {}, ""},
    {"TDataSource", "TComponent", {}, {}, ""},
    {"TParam", "TCollectionItem", kParamMethods, kParamProperties, ""},
    {"TParams", "TCollection", kParamsMethods, kParamsProperties, ""},
    {"TNamedItem", "TCollectionItem", {}, kNamedItemProperties, ""},
    {"TDefCollection", "TOwnedCollection", kDefCollectionMethods, kDefCollectionProperties, ""},
    {"TFieldDef", "TNamedItem", kFieldDefMethods, kFieldDefProperties, ""},
    {"TIndexDef", "TNamedItem", kIndexDefMethods, kIndexDefProperties, ""},
    {"TFlatList", "TStringList", kFlatListMethods, kFlatListProperties, ""},
    {"TFieldDefList", "TFlatList", kFieldDefListMethods, kFieldDefListProperties, ""},
    {"TFieldList", "TFlatList", kFieldListMethods, kFieldListProperties, "Fields"},
    {"TFields", "TObject", kFieldsMethods, kFieldsProperties, "Fields"},
    {"TLookupList", "TObject", kLookupListMethods, {}, ""},
    {"TStringField", "TField", {}, kStringFieldProperties, ""},
    {"TWideStringField", "TStringField", {}, kWideStringFieldProperties, ""},
    {"TNumericField", "TField", {}, kNumericFieldProperties, ""},
    {"TIntegerField", "TNumericField", {}, kIntegerFieldProperties, ""},
    {"TSmallintField", "TIntegerField", {}, {}, ""},
    {"TLargeintField", "TNumericField", {}, kLargeintFieldProperties, ""},
    {"TWordField", "TIntegerField", {}, {}, ""},
    {"TAutoIncField", "TIntegerField", {}, {}, ""},
    {"TFloatField", "TNumericField", {}, kFloatFieldProperties, ""},
    {"TCurrencyField", "TFloatField", {}, {}, ""},
    {"TBooleanField", "TField", {}, kBooleanFieldProperties, ""},
    {"TDateTimeField", "TField", {}, kDateTimeFieldProperties, ""},
    {"TDateField", "TDateTimeField", {}, {}, ""},
    {"TTimeField", "TDateTimeField", {}, {}, ""},
    {"TBinaryField", "TField", {}, {}, ""},
    {"TBytesField", "TBinaryField", {}, {}, ""},
    {"TVarBytesField", "TBytesField", {}, {}, ""},
    {"TBCDField", "TNumericField", {}, kBCDFieldProperties, ""},
    {"TFMTBCDField", "TNumericField", {}, kFMTBCDFieldProperties, ""},
    {"TBlobField", "TField", kBlobFieldMethods, kBlobFieldProperties, ""},
    {"TMemoField", "TBlobField", {}, {}, ""},
    {"TGraphicField", "TBlobField", {}, {}, ""},
    {"TADTField", "TObjectField", {}, {}, ""},
    {"TArrayField", "TObjectField", {}, {}, ""},
    {"TDataSetField", "TObjectField", {}, kDataSetFieldProperties, ""},
    {"TReferenceField", "TDataSetField", {}, kReferenceFieldProperties, ""},
    {"TVariantField", "TField", {}, {}, ""},
    {"TGuidField", "TField", {}, {}, ""},
};

}  // namespace ostrel::bindings::db
