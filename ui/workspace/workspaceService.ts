import { apiRequest, type ApiResult } from '../session/api/apiRequest';
import type { WidgetInstance, Workspace, WorkspaceMeta } from './types';

type Request = typeof apiRequest;

export interface WorkspaceService {
  /** The user's own workspaces and every template. */
  getWorkspaces(): Promise<ApiResult<Workspace[]>>;
  deleteWorkspace(id: string, isTemplate: boolean): Promise<ApiResult>;
  /** An empty id is left out, so the server makes a new workspace; answers the stored record. */
  saveWorkspace(workspace: { id?: string; name: string; widgets: WidgetInstance[] }): Promise<ApiResult<Workspace>>;
  saveTemplate(template: Pick<Workspace, 'id' | 'name' | 'widgets' | 'description' | 'viewFlag'>): Promise<ApiResult>;
  convertToTemplate(id: string, meta: WorkspaceMeta): Promise<ApiResult<Workspace>>;
  updateMeta(id: string, isTemplate: boolean, meta: WorkspaceMeta): Promise<ApiResult>;
  /** Answers the thumbnail's address. */
  uploadThumbnail(id: string, file: Blob): Promise<ApiResult<string>>;
}

// Ids come from the server's answers: they are one path segment, whatever they hold.
const seg = (id: string) => encodeURIComponent(id);

const metaBody = (meta: WorkspaceMeta) => ({ name: meta.name, description: meta.description, flag: meta.flag });

/** The workspace area of the back end, with the session's access token as bearer. */
export function createWorkspaceService(request: Request = apiRequest): WorkspaceService {
  const base = '/workspace/workspaces';
  return {
    getWorkspaces: () => request<Workspace[]>({ url: base }),
    deleteWorkspace: (id, isTemplate) => request({ url: isTemplate ? `${base}/template/${seg(id)}` : `${base}/${seg(id)}`, method: 'delete' }),
    saveWorkspace: ({ id, name, widgets }) =>
      request<Workspace>({ url: base, method: 'post', payload: id ? { id, name, widgets } : { name, widgets } }),
    saveTemplate: ({ id, name, widgets, description, viewFlag }) =>
      request({ url: `${base}/template`, method: 'post', payload: { id, name, widgets, description, viewFlag } }),
    convertToTemplate: (id, meta) => request<Workspace>({ url: `${base}/${seg(id)}/to-template`, method: 'post', payload: metaBody(meta) }),
    updateMeta: (id, isTemplate, meta) =>
      request({
        url: isTemplate ? `${base}/template/${seg(id)}/meta` : `${base}/${seg(id)}/rename`,
        method: 'put',
        payload: metaBody(meta),
      }),
    uploadThumbnail: (id, file) => {
      const form = new FormData();
      form.append('file', file);
      return request<string>({ url: `${base}/template/${seg(id)}/thumbnail`, method: 'post', payload: form });
    },
  };
}

export const workspaceService: WorkspaceService = createWorkspaceService();
