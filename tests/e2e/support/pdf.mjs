// Small PDF builders for the tests (the window only moves bytes; the back
// end's own tests check PDF structure).

import { randomBytes } from 'node:crypto';

// A valid one-page PDF of about `size` bytes: the bulk is an unreferenced
// stream of random bytes, so every byte value 0..255 crosses the bridge.
export function largePdf(size) {
  const parts = [];
  const offsets = [];
  let length = 0;
  const push = (chunk) => {
    const buffer = typeof chunk === 'string' ? Buffer.from(chunk, 'latin1') : chunk;
    parts.push(buffer);
    length += buffer.length;
  };
  const object = (number, body) => {
    offsets[number] = length;
    push(`${number} 0 obj\n`);
    for (const piece of body) push(piece);
    push('\nendobj\n');
  };
  push('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n');
  object(1, ['<< /Type /Catalog /Pages 2 0 R >>']);
  object(2, ['<< /Type /Pages /Kids [3 0 R] /Count 1 >>']);
  object(3, ['<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>']);
  object(4, ['<< /Length 0 >>\nstream\n\nendstream']);
  const payload = randomBytes(Math.max(0, size - 600));
  object(5, [`<< /Length ${payload.length} >>\nstream\n`, payload, '\nendstream']);
  const xref = length;
  push(`xref\n0 6\n0000000000 65535 f \n`);
  for (let i = 1; i <= 5; i++) push(`${String(offsets[i]).padStart(10, '0')} 00000 n \n`);
  push(`trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  return Buffer.concat(parts);
}
