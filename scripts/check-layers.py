#!/usr/bin/env python3
""":"
exec python3 "$0" "$@"
":"""
# Started by a shell (`bash scripts/check-layers.py`), the lines above hand it to python3.
# Checks that source folders depend one way: a folder includes only itself, the folders
# listed before it in its layer's order, and lower layers. Names every include that breaks
# this, with its file and line, and exits 1 when there is one.

import os
import re
import sys

# Lowest first. A subject folder's own subfolders follow it where they depend on it.
LAYERS = {
    'spacesaver': [''],
    'Platform': ['Errors', 'Text', 'Files', 'Settings', 'Threads', 'Process', 'Drives', 'Network', 'Desktop'],
    'KorveloCore': ['Support', 'FileFormats', 'VerifiedCopy', 'Media360', 'ContentCredentials', 'Imaging',
                    'Photos', 'Metadata', 'Metadata/Embedded', 'Metadata/Templates',
                    'Metadata/EditingAids', 'Previews', 'Export', 'Ingest/Backup', 'Ingest/Clocks', 'Ingest/Settings',
                    'Ingest/Cards', 'Ingest/Planning', 'Ingest', 'Projects', 'Analysis', 'Selects',
                    'Delivery', 'PhotoTools', 'SpaceSaver'],
    'Korvelo': ['Common/Text', 'Common/Appearance', 'Common/Windows', 'Common/Snapshots', 'Common/Controls', 'Common/Desktop',
                'ContactSheet/Pictures', 'ContactSheet/Library', 'ContactSheet/Grid', 'SheetChrome',
                'BackupActivity', 'Loupe', 'PreviewWindow', 'MetadataWindows', 'MetadataWindows/Credentials', 'MetadataWindows/Find', 'MetadataWindows/Keywords',
                'MetadataWindows/Info', 'MetadataWindows/Templates', 'IngestModel/Sources', 'IngestModel/Folders',
                'IngestModel/Clocks', 'IngestModel/Video', 'IngestModel', 'FolderOrganiser',
                'ProjectSheet', 'ExportWindow', 'SocialCrop', 'DeliveryWindows', 'Output', 'SpaceSaver', 'PeopleScanner',
                'PeopleWindow', 'CameraClock', 'Tools', 'Selects', 'Selects/LiveRequests',
                'IngestWindow/Shared', 'IngestWindow/Drives', 'IngestWindow/Cameras', 'IngestWindow/WhereTheyGo',
                'IngestWindow/Video', 'IngestWindow/FolderIngest', 'IngestWindow/Wizard', 'IngestWindow', 'ProjectPanel', 'Navigator', 'KeyboardShortcuts', 'SettingsWindow', 'MainWindow/Seams/Window', 'MainWindow/Seams/Loupe', 'MainWindow/Seams/Sheet', 'FindCommands', 'MainWindow',
                'Autotest', 'EventStressTest', 'OffDateTest', 'Shell/Updates', 'Shell/SelfTests', 'Shell/Launch', 'Shell/Home', 'Shell'],
}
LAYER_ORDER = list(LAYERS)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# The meta-object code moc writes into the build tree for a source file.
GENERATED = re.compile(r'^moc_[^/]+\.cpp$')


def folder_of(path):
    """(layer, subject folder) of a repository path, or None outside the layers."""
    layer, _, rest = path.partition('/')
    if layer not in LAYERS:
        return None
    folder = os.path.dirname(rest)
    subjects = sorted(LAYERS[layer], key=len, reverse=True)
    for subject in subjects:
        if subject == '' or folder == subject or folder.startswith(subject + '/'):
            return layer, subject
    return layer, None


def rank(place):
    layer, subject = place
    return LAYER_ORDER.index(layer), LAYERS[layer].index(subject)


def offences(root):
    for layer in LAYER_ORDER:
        for folder, _, files in os.walk(os.path.join(root, layer)):
            for name in sorted(files):
                if not name.endswith(('.h', '.c', '.cpp')):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                place = folder_of(path)
                if place[1] is None:
                    yield f'{path}: not in any known subject folder'
                    continue
                with open(os.path.join(root, path), encoding='utf-8') as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match or GENERATED.match(match.group(1)):
                            continue
                        target = folder_of(match.group(1))
                        if target is None:
                            yield f'{path}:{number}: includes "{match.group(1)}", which names no source folder'
                        elif target[1] is None or rank(target) > rank(place):
                            yield f'{path}:{number}: includes "{match.group(1)}" from a folder above it'


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    found = list(offences(os.path.abspath(root)))
    for offence in found:
        print(offence)
    print(f'{0 if found else 1} passed, {1 if found else 0} failed: layers')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
