import { apiRequest, type ApiResult } from '../session/api/apiRequest';
import type { WidgetInstance, Workspace, WorkspaceMeta } from './types';

type Request = typeof apiRequest;

export interface WorkspaceService {
  /** The user's own workspaces and every template. */
  getWorkspaces(): Promise<ApiResult<Workspace[]>>;
  /** Each call that changes something takes the signal of the dialog holding it (aborted at its bound). */
  deleteWorkspace(id: string, isTemplate: boolean, abortSignal?: AbortSignal): Promise<ApiResult>;
  /** An empty id is left out, so the server makes a new workspace; answers the stored record. */
  saveWorkspace(workspace: { id?: string; name: string; widgets: WidgetInstance[] }, abortSignal?: AbortSignal): Promise<ApiResult<Workspace>>;
  saveTemplate(template: Pick<Workspace, 'id' | 'name' | 'widgets' | 'description' | 'viewFlag'>, abortSignal?: AbortSignal): Promise<ApiResult>;
  convertToTemplate(id: string, meta: WorkspaceMeta, abortSignal?: AbortSignal): Promise<ApiResult<Workspace>>;
  updateMeta(id: string, isTemplate: boolean, meta: WorkspaceMeta, abortSignal?: AbortSignal): Promise<ApiResult>;
  /** Answers the thumbnail's address. */
  uploadThumbnail(id: string, file: Blob, abortSignal?: AbortSignal): Promise<ApiResult<string>>;
}

// Ids come from the server's answers: they are one path segment, whatever they hold.
const seg = (id: string) => encodeURIComponent(id);

const metaBody = (meta: WorkspaceMeta) => ({ name: meta.name, description: meta.description, flag: meta.flag });

/** The workspace area of the back end, with the session's access token as bearer. */
export function createWorkspaceService(request: Request = apiRequest): WorkspaceService {
  const base = '/workspace/workspaces';
  return {
    getWorkspaces: () => request<Workspace[]>({ url: base }),
    deleteWorkspace: (id, isTemplate, abortSignal) =>
      request({ url: isTemplate ? `${base}/template/${seg(id)}` : `${base}/${seg(id)}`, method: 'delete', abortSignal }),
    saveWorkspace: ({ id, name, widgets }, abortSignal) =>
      request<Workspace>({ url: base, method: 'post', payload: id ? { id, name, widgets } : { name, widgets }, abortSignal }),
    saveTemplate: ({ id, name, widgets, description, viewFlag }, abortSignal) =>
      request({ url: `${base}/template`, method: 'post', payload: { id, name, widgets, description, viewFlag }, abortSignal }),
    convertToTemplate: (id, meta, abortSignal) =>
      request<Workspace>({ url: `${base}/${seg(id)}/to-template`, method: 'post', payload: metaBody(meta), abortSignal }),
    updateMeta: (id, isTemplate, meta, abortSignal) =>
      request({
        url: isTemplate ? `${base}/template/${seg(id)}/meta` : `${base}/${seg(id)}/rename`,
        method: 'put',
        payload: metaBody(meta),
        abortSignal,
      }),
    uploadThumbnail: (id, file, abortSignal) => {
      const form = new FormData();
      form.append('file', file);
      return request<string>({ url: `${base}/template/${seg(id)}/thumbnail`, method: 'post', payload: form, abortSignal });
    },
  };
}

export const workspaceService: WorkspaceService = createWorkspaceService();
