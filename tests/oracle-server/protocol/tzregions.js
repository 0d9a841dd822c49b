'use strict';
// Time zone region ids as Oracle servers send them in TIMESTAMP WITH TIME ZONE
// values, for the names the test server can send as regions (--tz regions).
// Names outside this list go out as hour/minute offsets, as before.
//
// The ids are the ones listed in go-ora's region table (github.com/sijms/go-ora,
// v3/types/oracle_zones.go; EST5EDT, CST6CDT and PST8PDT from the earlier table
// kept in the same file). Ids of 512 and above are further names of the zone
// whose id is the remainder modulo 512 (US/Eastern 612 and EST5EDT 1124 are
// America/New_York 100). The client's own table was built separately; these
// few ids are written out again here so that a wrong id in it shows.

const REGION_IDS = new Map([
  ['America/New_York', 100], ['US/Eastern', 612], ['EST5EDT', 1124],
  ['CST6CDT', 1125], ['PST8PDT', 1127],
  ['America/St_Johns', 118], ['America/Sao_Paulo', 188],
  ['Asia/Calcutta', 260], ['Asia/Kolkata', 772], ['Asia/Tokyo', 267],
  ['Australia/Adelaide', 349], ['Europe/London', 369], ['Europe/Paris', 382],
  ['Pacific/Chatham', 472],
]);

// The two zone bytes of a region id: bit 0x80 marks a region, the id's upper
// seven bits follow in the first byte and its lower six in the second
// (shifted left by two; bit 0x01 there would mark local time).
function regionBytes(id) {
  return [0x80 | ((id >> 6) & 0x7f), (id & 0x3f) << 2];
}

module.exports = { REGION_IDS, regionBytes };
