// Which pages each layout shows, and how they are arranged.

export type ViewMode = 'single' | 'facing' | 'continuous' | 'facingContinuous';
export type Arrangement = 'column' | 'row' | 'grid';

export interface ViewLayout {
  pages: number[];
  arrangement: Arrangement;
  /** Every page of the document is laid out (the lazily rendered layouts). */
  allPages: boolean;
}

function range(from: number, to: number): number[] {
  const pages: number[] = [];
  for (let page = from; page <= to; page++) pages.push(page);
  return pages;
}

export function viewLayout(viewMode: string, currentPage: number, numPages: number): ViewLayout {
  const count = Math.max(1, numPages);
  const current = Math.min(count, Math.max(1, currentPage));
  switch (viewMode) {
    case 'single':
      return { pages: [current], arrangement: 'column', allPages: false };
    case 'facing': {
      const start = current % 2 === 1 ? current : Math.max(1, current - 1);
      const pages = start + 1 <= count ? [start, start + 1] : [start];
      return { pages, arrangement: 'row', allPages: false };
    }
    case 'facingContinuous':
      return { pages: range(1, count), arrangement: 'grid', allPages: true };
    default:
      return { pages: range(1, count), arrangement: 'column', allPages: true };
  }
}
