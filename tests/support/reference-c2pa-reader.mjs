// The reference Content Credentials reader (the C2PA SDK built for WebAssembly) over the
// files named after the package folder: one JSON line each, in the order given, with the
// verdict, whether there is an active manifest, what the reader found wrong with it (its
// failure codes; an ingredient's own are the ingredient's) and found sound (its success
// codes), its ingredients and its signing certificate's common name, or the error the
// reader gave. Offline: the SDK fetches nothing while reading.
import { readFileSync } from 'node:fs';
import { extname, join } from 'node:path';

const [packageFolder, ...files] = process.argv.slice(2);
const sdk = await import(join(packageFolder, 'pkg/c2pa.js'));
sdk.initSync({ module: readFileSync(join(packageFolder, 'pkg/c2pa_bg.wasm')) });

const types = { '.jpg': 'image/jpeg', '.tif': 'image/tiff', '.heic': 'image/heic', '.webp': 'image/webp' };
const codesOf = (statuses) => (statuses ?? []).map((status) => status.code);
for (const file of files) {
  try {
    const reader = await sdk.WasmReader.fromBytes(types[extname(file).toLowerCase()], new Uint8Array(readFileSync(file)));
    const store = JSON.parse(reader.json());
    const active = store.manifests?.[reader.activeLabel()] ?? {};
    const results = store.validation_results?.activeManifest;
    console.log(JSON.stringify({
      state: store.validation_state,
      codes: codesOf(results?.failure),
      successes: codesOf(results?.success),
      ingredients: (active.ingredients ?? []).map((ingredient) =>
        `${ingredient.title} (${ingredient.relationship}${ingredient.active_manifest ? ', with its credentials' : ''})`),
      active: Boolean(reader.activeLabel()),
      signer: active.signature_info?.common_name ?? '',
    }));
  } catch (error) {
    console.log(JSON.stringify({ error: String(error) }));
  }
}
