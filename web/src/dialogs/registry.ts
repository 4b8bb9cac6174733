// Every dialog the host can show, one line each. A dialog joins by adding its
// line here; the host, the frame and the run pattern are shared.
import { BatchImagesDialog } from './BatchImagesDialog';
import { CompareDialog } from './CompareDialog';
import { CompressDialog } from './CompressDialog';
import { ConvertDialog } from './ConvertDialog';
import { CropDialog } from './CropDialog';
import { EncryptDialog } from './EncryptDialog';
import { ExtractTextDialog } from './ExtractTextDialog';
import { HeaderFooterDialog } from './HeaderFooterDialog';
import type { HostedDialog } from './hostTypes';
import { MergeDialog } from './MergeDialog';
import { MetadataDialog } from './MetadataDialog';
import { OcrDialog } from './OcrDialog';
import { PageOrganizer } from './PageOrganizer';
import { RedactPagesDialog, SearchRedactDialog } from '../redaction/RedactionDialogs';
import { SignaturePad } from './SignaturePad';
import { SplitDialog } from './SplitDialog';
import { UnlockDialog } from './UnlockDialog';
import { WatermarkDialog } from './WatermarkDialog';

export const HOSTED_DIALOGS: readonly HostedDialog[] = [
  { ids: ['ocr'], needsDocument: true, component: OcrDialog },
  { ids: ['compare'], needsDocument: false, component: CompareDialog },
  { ids: ['convertWord', 'convertExcel', 'convertPpt'], needsDocument: true, component: ConvertDialog },
  { ids: ['merge'], needsDocument: false, component: MergeDialog },
  { ids: ['split'], needsDocument: true, component: SplitDialog },
  { ids: ['watermark'], needsDocument: true, component: WatermarkDialog },
  { ids: ['headerFooter'], needsDocument: true, component: HeaderFooterDialog },
  { ids: ['crop'], needsDocument: true, component: CropDialog },
  { ids: ['metadata'], needsDocument: true, component: MetadataDialog },
  { ids: ['decrypt'], needsDocument: true, component: UnlockDialog },
  { ids: ['extractText'], needsDocument: false, component: ExtractTextDialog },
  { ids: ['encrypt'], needsDocument: true, component: EncryptDialog },
  { ids: ['batchExportImages'], needsDocument: true, component: BatchImagesDialog },
  { ids: ['compress'], needsDocument: true, component: CompressDialog },
  { ids: ['pageOrganizer'], needsDocument: true, component: PageOrganizer },
  { ids: ['signaturePad'], needsDocument: false, component: SignaturePad },
  { ids: ['searchRedact'], needsDocument: true, component: SearchRedactDialog },
  { ids: ['redactPages'], needsDocument: true, component: RedactPagesDialog },
];
