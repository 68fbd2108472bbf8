export const FILE_TYPE_ACCEPT = {
  pdf: '.pdf',
  image: 'image/*',
  video: 'video/*',
  audio: 'audio/*',
  document: '.doc,.docx,.xls,.xlsx,.ppt,.pptx,.txt,.csv',
  archive: '.zip,.rar,.7z,.tar,.gz',
  json: '.json',
} as const;

export type FileType = keyof typeof FILE_TYPE_ACCEPT;

/** The picker's accept text; any file without a type. */
export function acceptFor(fileType: FileType | undefined): string | undefined {
  return fileType ? FILE_TYPE_ACCEPT[fileType] : undefined;
}

export function isTooLarge(file: { size: number } | null | undefined, sizeLimitByte: number | undefined): boolean {
  return !!file && sizeLimitByte !== undefined && sizeLimitByte !== null && file.size > sizeLimitByte;
}

export const SIZE_LIMIT_TEXT = 'File too large, size limit: ';

export interface UploadAnswer<T = unknown> {
  success: boolean;
  data?: T;
  message?: string;
}
