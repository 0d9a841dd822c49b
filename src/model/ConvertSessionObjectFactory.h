// The session object factories. TSessionObjectFactory is what the
// application object and the command line need: tell a session file, load
// one, and make an executor and a log outputer. TConvertSessionObjectFactory
// holds the registration tables of a product (session file extensions and
// settings, and per source and destination type the class stem of each
// role) and builds every option model of a session from them, so no other
// code names a concrete session class.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Object.h"

namespace corvane {

class TConvertSession;
class TConvertSessionExecutor;
class TLogConvertOutputer;
class TConvertTypeOptions;
class TSourceOptions;
class TSourceSetOptions;
class TSourceSetChoiceOptions;
class TDestOptions;
class TDestSetOptions;
class TDestSetContainOptions;
class TItemMapOptions;
class TItemMapSourceColumnOptions;
class TItemMapDestColumnOptions;

// How the files of one session kind are kept.
struct TSessionFileSetting {
  std::string RegistrySubKey;  // recent-file list, under Software\Brenlow\Corvane
  std::string Filter;          // file dialog filter
  std::string DefaultExt;      // without the point
  std::string Section;         // INI section of the keys

  bool operator==(const TSessionFileSetting& other) const = default;
};

class TSessionObjectFactory : public TObject {
 public:
  std::string ClassName() const override { return "TSessionObjectFactory"; }

  virtual bool IsSessionFile(const std::string& fileName) const = 0;
  virtual std::shared_ptr<TConvertSession> LoadSession(const std::string& fileName) = 0;
  virtual std::shared_ptr<TConvertSessionExecutor> NewExecutor(const std::string& fileName) = 0;
  virtual std::shared_ptr<TLogConvertOutputer> NewLogOutputer(const std::string& fileName,
                                                              const std::string& logFile) = 0;
};

class TConvertSessionObjectFactory;

// The session, executor and log outputer classes belong to the conversion
// engine, which installs their makers here when it starts. Without them
// LoadSession, NewSession, NewExecutor and NewLogOutputer raise
// ECorvaneError.
struct TSessionEngineMakers {
  std::function<std::shared_ptr<TConvertSession>(TConvertSessionObjectFactory& factory,
                                                 std::unique_ptr<TConvertTypeOptions> convertType,
                                                 const TSessionFileSetting& setting)>
      NewSession;
  // Loads a session from its file (the session's own LoadFromFile).
  std::function<void(TConvertSession& session, const std::string& fileName)> LoadSessionFile;
  std::function<std::shared_ptr<TConvertSessionExecutor>()> NewExecutor;
  std::function<std::shared_ptr<TLogConvertOutputer>(const std::string& logFile)> NewLogOutputer;
};
TSessionEngineMakers& SessionEngineMakers();

class TConvertSessionObjectFactory : public TSessionObjectFactory {
 public:
  ~TConvertSessionObjectFactory() override;
  std::string ClassName() const override { return "TConvertSessionObjectFactory"; }

  // The file's extension (with its point) is a key of the extension map,
  // letter case included.
  bool IsSessionFile(const std::string& fileName) const override;
  // The conversion type named in the file (else the one of its extension),
  // a new session of that type, loaded from the file.
  std::shared_ptr<TConvertSession> LoadSession(const std::string& fileName) override;
  std::shared_ptr<TConvertSessionExecutor> NewExecutor(const std::string& fileName) override;
  std::shared_ptr<TLogConvertOutputer> NewLogOutputer(const std::string& fileName,
                                                      const std::string& logFile) override;
  // A new session of the type with the type's file setting.
  std::shared_ptr<TConvertSession> NewSession(std::unique_ptr<TConvertTypeOptions> convertType);
  // The conversion type LoadSession uses for a file.
  std::unique_ptr<TConvertTypeOptions> ConvertTypeOfFile(const std::string& fileName) const;

  // Lookups.
  // The setting of a conversion type; all empty when it has none.
  TSessionFileSetting GetSessionFileSetting(const std::string& convertType) const;
  // The conversion type of an extension (with its point, any letter case); "".
  std::string GetConvertTypeByExt(const std::string& extension) const;
  // The class stem registered for the type under the role ("Csv" and "Tsv"
  // are looked up as "Txt"). Raises ECorvaneError "TConvertSessionObjectFactory.
  // GetSourceTypeClass TryGetValue False Error ..." for an unknown role and
  // "... Result Empty Error ..." for a type without a class.
  std::string GetSourceTypeClass(const std::string& sourceType, const std::string& role) const;
  std::string GetDestTypeClass(const std::string& destType, const std::string& role) const;
  // type + "_Origin".
  static std::string OriginType(const std::string& type);
  // "Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf".
  static bool IsFileType(const std::string& type);
  // "tables", "collections" or "files".
  static std::string ItemsWord(const std::string& sourceType);
  // Whether the destination table page shows its NULLIF column.
  virtual bool ShowsNullIfColumn() const { return true; }

  // Objects by role: the stem looked up for the type, created by its
  // qualified class name through the class registry ("Can not find class
  // type: ..." when nothing is registered under it).
  std::unique_ptr<TObject> NewSourceTypeObject(const std::string& sourceType, const std::string& role) const;
  std::unique_ptr<TObject> NewDestTypeObject(const std::string& destType, const std::string& role) const;
  // The option models by role ("Cast Error: ..." when the class found is of
  // another kind).
  std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& sourceType) const;
  std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const std::string& sourceType) const;
  std::unique_ptr<TDestOptions> NewDestOptions(const std::string& destType) const;
  std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(const std::string& destType) const;

  // The models by the shape of the conversion type. An invalid shape raises
  // "TConvertSessionObjectFactory.<operation> Error ConvertTypeOptions: ..."
  std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& convertType);
  std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& convertType);
  std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& convertType);
  // The columns of a many-to-many table map.
  virtual std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(
      const std::string& sourceType) = 0;
  virtual std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(
      const std::string& destType) = 0;
  // The error text of an operation that cannot serve the type's shape.
  static std::string ShapeError(const std::string& operation, const TConvertTypeOptions& convertType);

  // The registration tables, read-only.
  const std::vector<std::pair<std::string, std::string>>& SessionExtensions() const { return extensions_; }

 protected:
  // Fills the tables; descendants call it at the end of their constructors.
  void Initialize();
  virtual void RegisterSessionExtensions() = 0;
  virtual void RegisterSessionFileSettings() = 0;
  virtual void RegisterFormClasses() = 0;
  virtual void RegisterTypeClasses() = 0;

  void RegisterSessionExtension(const std::string& extension, const std::string& convertType);
  void RegisterSessionFileSetting(const std::string& convertType, const TSessionFileSetting& setting);
  void RegisterSourceTypeClass(const std::string& sourceType, const std::string& role,
                               const std::string& stem);
  void RegisterDestTypeClass(const std::string& destType, const std::string& role,
                             const std::string& stem);

 private:
  struct TTypeClass {
    std::string type;
    std::string stem;
  };
  struct TRoleClasses {
    std::string role;
    std::vector<TTypeClass> classes;
  };
  static void RegisterTypeClass(std::vector<TRoleClasses>& table, const std::string& type,
                                const std::string& role, const std::string& stem);
  static std::string LookupTypeClass(const std::vector<TRoleClasses>& table, const std::string& type,
                                     const std::string& role, const char* operation,
                                     const char* typeLabel);

  std::vector<std::pair<std::string, std::string>> extensions_;
  std::vector<std::pair<std::string, TSessionFileSetting>> settings_;
  std::vector<TRoleClasses> sourceTypeClasses_;
  std::vector<TRoleClasses> destTypeClasses_;
};

}  // namespace corvane
