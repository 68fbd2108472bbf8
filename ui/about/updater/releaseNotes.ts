export interface ReleaseNoteBlock {
  class: string;
  message: string;
}

const HEADING = /^(#{1,6})\s+(.+)$/;
const HEADING_CLASS = ['text-xl font-bold', 'text-lg font-bold', 'text-base font-bold'];

/**
 * Release notes as blocks to show: "#" headings of levels 1 to 6, and paragraphs of the lines between
 * them. Blank lines do not break a paragraph; only a heading does.
 */
export function formatReleaseNotes(text: string | null | undefined): ReleaseNoteBlock[] {
  const blocks: ReleaseNoteBlock[] = [];
  let paragraph: string[] = [];
  const closeParagraph = () => {
    if (paragraph.length) blocks.push({ class: 'font-medium', message: paragraph.join('\n') });
    paragraph = [];
  };
  for (const raw of String(text ?? '').split('\n')) {
    const line = raw.trim();
    if (line === '') continue;
    const heading = HEADING.exec(line);
    if (!heading) {
      paragraph.push(line);
      continue;
    }
    closeParagraph();
    blocks.push({ class: HEADING_CLASS[heading[1].length - 1] ?? 'text-xl font-bold', message: heading[2] });
  }
  closeParagraph();
  return blocks;
}
