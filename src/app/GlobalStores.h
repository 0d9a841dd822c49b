// The global stores: process-wide references to the factories the application
// object builds. The application object sets them during its construction and
// clears them when it is destroyed; everything else only reads them. They do
// not own what they point to.
#pragma once

namespace corvane {

class TDBObjectFactory;
class TDBConvertObjectFactory;
class TSessionObjectFactory;

// Database object factories of the two sides (either may be absent).
inline TDBObjectFactory* SourceDBObjectFactory = nullptr;
inline TDBObjectFactory* DestDBObjectFactory = nullptr;

// Database convert object factories (readers, writers, date format parsers).
inline TDBConvertObjectFactory* SourceDBConvertObjectFactory = nullptr;
inline TDBConvertObjectFactory* DestDBConvertObjectFactory = nullptr;

// The session object factory.
inline TSessionObjectFactory* SessionObjectFactory = nullptr;
// When true the data reader turns date and time values into text in fixed
// forms instead of the locale's.
inline bool FixedDateTimeText = false;

}  // namespace corvane
