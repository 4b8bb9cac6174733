// Every dialog the host can show, one line each. A dialog joins by adding its
// line here; the host, the frame and the run pattern are shared.
import { CompareDialog } from './CompareDialog';
import { ConvertDialog } from './ConvertDialog';
import type { HostedDialog } from './hostTypes';
import { OcrDialog } from './OcrDialog';

export const HOSTED_DIALOGS: readonly HostedDialog[] = [
  { ids: ['ocr'], needsDocument: true, component: OcrDialog },
  { ids: ['compare'], needsDocument: false, component: CompareDialog },
  { ids: ['convertWord', 'convertExcel', 'convertPpt'], needsDocument: true, component: ConvertDialog },
];
