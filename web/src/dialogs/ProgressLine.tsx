export interface ProgressLineProps {
  message: string;
  percent: number;
  testId?: string;
}

/** A dialog's progress: what it is doing, the percentage, and a bar. */
export function ProgressLine({ message, percent, testId }: ProgressLineProps) {
  const clamped = Math.max(0, Math.min(100, percent));
  return (
    <div className="rz-progress" data-testid={testId}>
      <div className="rz-progress-line">
        <span>{message}</span>
        <span className="rz-mono">{clamped}%</span>
      </div>
      <div className="rz-progress-track" role="progressbar" aria-valuenow={clamped} aria-valuemin={0} aria-valuemax={100}>
        <div className="rz-progress-fill" style={{ width: `${clamped}%` }} />
      </div>
    </div>
  );
}
