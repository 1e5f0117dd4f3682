// What each file a user picked is for.  What the converter finds in a file
// decides first: a program dump or bank (binary or hex text, whatever the
// extension) or a link table.  Any other file goes by its name, as the
// converter looks side files up: side files by extension or fixed name, a
// ".lnk" file as a link table, and anything else as a program dump, which
// the converter then says is none.

const kSideFileExtensions = ['aut', 'txt', 'rig', 'use', 'atx'];
const kDefaultsFileNames = ['author.dat', 'rig.dat', 'tev.dat'];
const kLinkTableExtension = 'lnk';

export const Role = Object.freeze({
  dump: 'program dump',
  linkTable: 'link table',
  sideFile: 'side file',
});

// The name without its extension, as the converter finds a dump's side files.
export function baseName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

function extension(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : '';
}

// `content` is what the converter found in the file: "dump", "linkTable" or
// "other".
export function roleOf(name, content) {
  if (content === 'dump') return Role.dump;
  if (content === 'linkTable') return Role.linkTable;
  if (kDefaultsFileNames.includes(name.toLowerCase())) return Role.sideFile;
  const ext = extension(name);
  if (ext === kLinkTableExtension) return Role.linkTable;
  if (kSideFileExtensions.includes(ext)) return Role.sideFile;
  return Role.dump;
}

// The dumps among `files` ({name, content, role}): those the converter
// found a dump in first, then the others taken for one by their names.
export function findDumps(files) {
  const dumps = files.filter((file) => file.role === Role.dump);
  return [...dumps.filter((file) => file.content === 'dump'),
          ...dumps.filter((file) => file.content !== 'dump')];
}

// The link table for `dump` among `files`: the one of the same base name, else
// the first one; undefined when there is none.
export function findLinkTable(files, dump) {
  const tables = files.filter((file) => file.role === Role.linkTable);
  return tables.find((file) => baseName(file.name) === baseName(dump.name)) ?? tables[0];
}
