// The reference Content Credentials reader (the C2PA SDK built for WebAssembly) over the
// files named after the package folder: one JSON line each, in the order given, with the
// verdict, the status codes of the active manifest and whether there is one, or the
// error the reader gave. Offline: the SDK fetches nothing while reading.
import { readFileSync } from 'node:fs';
import { extname, join } from 'node:path';

const [packageFolder, ...files] = process.argv.slice(2);
const sdk = await import(join(packageFolder, 'pkg/c2pa.js'));
sdk.initSync({ module: readFileSync(join(packageFolder, 'pkg/c2pa_bg.wasm')) });

const types = { '.jpg': 'image/jpeg', '.tif': 'image/tiff', '.heic': 'image/heic', '.webp': 'image/webp' };
for (const file of files) {
  try {
    const reader = await sdk.WasmReader.fromBytes(types[extname(file).toLowerCase()], new Uint8Array(readFileSync(file)));
    const store = JSON.parse(reader.json());
    console.log(JSON.stringify({
      state: store.validation_state,
      codes: (store.validation_status ?? []).map((status) => status.code),
      active: Boolean(reader.activeLabel()),
    }));
  } catch (error) {
    console.log(JSON.stringify({ error: String(error) }));
  }
}
