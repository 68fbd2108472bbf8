// Every icon the UI shows, keyed "<set>:<name>". Each drawing is imported on its own so only these ship.
import type { Component } from 'svelte';
import { CORE_ICONS } from './iconCoreTable';
import L_CircleExclamationPoint from '@lucide/svelte/icons/circle-exclamation-point';
import L_OctagonExclamationPoint from '@lucide/svelte/icons/octagon-exclamation-point';
import L_PackageOpen from '@lucide/svelte/icons/package-open';
import L_RotateCw from '@lucide/svelte/icons/rotate-cw';
import L_RotateCcw from '@lucide/svelte/icons/rotate-ccw';
import L_LogIn from '@lucide/svelte/icons/log-in';
import L_LogOut from '@lucide/svelte/icons/log-out';
import L_ArrowRight from '@lucide/svelte/icons/arrow-right';
import L_ArrowUp from '@lucide/svelte/icons/arrow-up';
import L_ArrowDown from '@lucide/svelte/icons/arrow-down';
import L_ChevronLeft from '@lucide/svelte/icons/chevron-left';
import L_ChevronRight from '@lucide/svelte/icons/chevron-right';
import L_ChevronUp from '@lucide/svelte/icons/chevron-up';
import L_ChevronDown from '@lucide/svelte/icons/chevron-down';
import L_ChevronsLeft from '@lucide/svelte/icons/chevrons-left';
import L_ChevronsRight from '@lucide/svelte/icons/chevrons-right';
import L_ChevronsUpDown from '@lucide/svelte/icons/chevrons-up-down';
import L_Ellipsis from '@lucide/svelte/icons/ellipsis';
import L_Minus from '@lucide/svelte/icons/minus';
import L_Plus from '@lucide/svelte/icons/plus';
import L_Search from '@lucide/svelte/icons/search';
import L_Settings from '@lucide/svelte/icons/settings';
import L_Settings2 from '@lucide/svelte/icons/settings-2';
import L_User from '@lucide/svelte/icons/user';
import L_Users from '@lucide/svelte/icons/users';
import L_UserRound from '@lucide/svelte/icons/user-round';
import L_UserPlus from '@lucide/svelte/icons/user-plus';
import L_UserCheck from '@lucide/svelte/icons/user-check';
import L_House from '@lucide/svelte/icons/house';
import L_LayoutDashboard from '@lucide/svelte/icons/layout-dashboard';
import L_LayoutGrid from '@lucide/svelte/icons/layout-grid';
import L_LayoutList from '@lucide/svelte/icons/layout-list';
import L_List from '@lucide/svelte/icons/list';
import L_ListOrdered from '@lucide/svelte/icons/list-ordered';
import L_ListChecks from '@lucide/svelte/icons/list-checks';
import L_ListFilter from '@lucide/svelte/icons/list-filter';
import L_Star from '@lucide/svelte/icons/star';
import L_StarOff from '@lucide/svelte/icons/star-off';
import L_Bell from '@lucide/svelte/icons/bell';
import L_BellOff from '@lucide/svelte/icons/bell-off';
import L_Trash from '@lucide/svelte/icons/trash';
import L_TrashOff from '@lucide/svelte/icons/trash-off';
import L_Pencil from '@lucide/svelte/icons/pencil';
import L_Copy from '@lucide/svelte/icons/copy';
import L_Clipboard from '@lucide/svelte/icons/clipboard';
import L_ClipboardCheck from '@lucide/svelte/icons/clipboard-check';
import L_Download from '@lucide/svelte/icons/download';
import L_Upload from '@lucide/svelte/icons/upload';
import L_File from '@lucide/svelte/icons/file';
import L_FileText from '@lucide/svelte/icons/file-text';
import L_FileDown from '@lucide/svelte/icons/file-down';
import L_FileSpreadsheet from '@lucide/svelte/icons/file-spreadsheet';
import L_Image from '@lucide/svelte/icons/image';
import L_Folder from '@lucide/svelte/icons/folder';
import L_FolderOpen from '@lucide/svelte/icons/folder-open';
import L_LockOpen from '@lucide/svelte/icons/lock-open';
import L_Eye from '@lucide/svelte/icons/eye';
import L_EyeOff from '@lucide/svelte/icons/eye-off';
import L_Mail from '@lucide/svelte/icons/mail';
import L_Phone from '@lucide/svelte/icons/phone';
import L_Globe from '@lucide/svelte/icons/globe';
import L_ExternalLink from '@lucide/svelte/icons/external-link';
import L_Link from '@lucide/svelte/icons/link';
import L_Calendar from '@lucide/svelte/icons/calendar';
import L_CalendarDays from '@lucide/svelte/icons/calendar-days';
import L_Clock from '@lucide/svelte/icons/clock';
import L_Timer from '@lucide/svelte/icons/timer';
import L_AlarmClock from '@lucide/svelte/icons/alarm-clock';
import L_Funnel from '@lucide/svelte/icons/funnel';
import L_ArrowUpDown from '@lucide/svelte/icons/arrow-up-down';
import L_ArrowDownWideNarrow from '@lucide/svelte/icons/arrow-down-wide-narrow';
import L_ArrowUpNarrowWide from '@lucide/svelte/icons/arrow-up-narrow-wide';
import L_TrendingUp from '@lucide/svelte/icons/trending-up';
import L_TrendingDown from '@lucide/svelte/icons/trending-down';
import L_ChartLine from '@lucide/svelte/icons/chart-line';
import L_ChartCandlestick from '@lucide/svelte/icons/chart-candlestick';
import L_ChartBar from '@lucide/svelte/icons/chart-bar';
import L_ChartPie from '@lucide/svelte/icons/chart-pie';
import L_ChartArea from '@lucide/svelte/icons/chart-area';
import L_ChartNoAxesColumn from '@lucide/svelte/icons/chart-no-axes-column';
import L_Wallet from '@lucide/svelte/icons/wallet';
import L_Banknote from '@lucide/svelte/icons/banknote';
import L_CreditCard from '@lucide/svelte/icons/credit-card';
import L_Landmark from '@lucide/svelte/icons/landmark';
import L_Briefcase from '@lucide/svelte/icons/briefcase';
import L_BookOpen from '@lucide/svelte/icons/book-open';
import L_Newspaper from '@lucide/svelte/icons/newspaper';
import L_GraduationCap from '@lucide/svelte/icons/graduation-cap';
import L_Lightbulb from '@lucide/svelte/icons/lightbulb';
import L_Shield from '@lucide/svelte/icons/shield';
import L_ShieldCheck from '@lucide/svelte/icons/shield-check';
import L_KeyRound from '@lucide/svelte/icons/key-round';
import L_Sun from '@lucide/svelte/icons/sun';
import L_Moon from '@lucide/svelte/icons/moon';
import L_Monitor from '@lucide/svelte/icons/monitor';
import L_Maximize from '@lucide/svelte/icons/maximize';
import L_Minimize from '@lucide/svelte/icons/minimize';
import L_Maximize2 from '@lucide/svelte/icons/maximize-2';
import L_Minimize2 from '@lucide/svelte/icons/minimize-2';
import L_Expand from '@lucide/svelte/icons/expand';
import L_Shrink from '@lucide/svelte/icons/shrink';
import L_Scaling from '@lucide/svelte/icons/scaling';
import L_ZoomIn from '@lucide/svelte/icons/zoom-in';
import L_ZoomOut from '@lucide/svelte/icons/zoom-out';
import L_Square from '@lucide/svelte/icons/square';
import L_Menu from '@lucide/svelte/icons/menu';
import L_PanelLeft from '@lucide/svelte/icons/panel-left';
import L_PanelLeftClose from '@lucide/svelte/icons/panel-left-close';
import L_PanelLeftOpen from '@lucide/svelte/icons/panel-left-open';
import L_GripVertical from '@lucide/svelte/icons/grip-vertical';
import L_Grip from '@lucide/svelte/icons/grip';
import L_Move from '@lucide/svelte/icons/move';
import L_Pin from '@lucide/svelte/icons/pin';
import L_PinOff from '@lucide/svelte/icons/pin-off';
import L_Bookmark from '@lucide/svelte/icons/bookmark';
import L_Share2 from '@lucide/svelte/icons/share-2';
import L_Send from '@lucide/svelte/icons/send';
import L_MessageCircle from '@lucide/svelte/icons/message-circle';
import L_MessageCircleQuestionMark from '@lucide/svelte/icons/message-circle-question-mark';
import L_CircleQuestionMark from '@lucide/svelte/icons/circle-question-mark';
import L_Headset from '@lucide/svelte/icons/headset';
import L_Receipt from '@lucide/svelte/icons/receipt';
import L_ShoppingCart from '@lucide/svelte/icons/shopping-cart';
import L_ShoppingCartMinus from '@lucide/svelte/icons/shopping-cart-minus';
import L_Tag from '@lucide/svelte/icons/tag';
import L_Percent from '@lucide/svelte/icons/percent';
import L_Hash from '@lucide/svelte/icons/hash';
import L_Activity from '@lucide/svelte/icons/activity';
import L_Zap from '@lucide/svelte/icons/zap';
import L_Flame from '@lucide/svelte/icons/flame';
import L_Target from '@lucide/svelte/icons/target';
import L_Gauge from '@lucide/svelte/icons/gauge';
import L_Play from '@lucide/svelte/icons/play';
import L_Pause from '@lucide/svelte/icons/pause';
import L_SquareStop from '@lucide/svelte/icons/square-stop';
import L_Volume2 from '@lucide/svelte/icons/volume-2';
import L_VolumeX from '@lucide/svelte/icons/volume-x';
import L_AudioLines from '@lucide/svelte/icons/audio-lines';
import L_Save from '@lucide/svelte/icons/save';
import L_Loader from '@lucide/svelte/icons/loader';
import L_LoaderCircle from '@lucide/svelte/icons/loader-circle';
import L_CircleDot from '@lucide/svelte/icons/circle-dot';
import L_Circle from '@lucide/svelte/icons/circle';
import L_SquareCheck from '@lucide/svelte/icons/square-check';
import L_SquareX from '@lucide/svelte/icons/square-x';
import L_ToggleLeft from '@lucide/svelte/icons/toggle-left';
import L_ToggleRight from '@lucide/svelte/icons/toggle-right';
import L_SlidersHorizontal from '@lucide/svelte/icons/sliders-horizontal';
import L_Wrench from '@lucide/svelte/icons/wrench';
import L_CrownM from '@lucide/svelte/icons/crown';
import L_RadioTowerM from '@lucide/svelte/icons/radio-tower';
import L_CpuM from '@lucide/svelte/icons/cpu';
import L_PillBottleM from '@lucide/svelte/icons/pill-bottle';
import L_BusM from '@lucide/svelte/icons/bus';
import L_ShirtM from '@lucide/svelte/icons/shirt';
import L_BoxM from '@lucide/svelte/icons/box';
import L_BuildingComplexM from '@lucide/svelte/icons/building-complex';
import L_Building from '@lucide/svelte/icons/building';
import L_Coins from '@lucide/svelte/icons/coins';
import L_PiggyBank from '@lucide/svelte/icons/piggy-bank';
import L_HandCoins from '@lucide/svelte/icons/hand-coins';
import L_Scale from '@lucide/svelte/icons/scale';
import L_Sheet from '@lucide/svelte/icons/sheet';
import L_Table from '@lucide/svelte/icons/table';
import L_Table2 from '@lucide/svelte/icons/table-2';
import L_Columns2 from '@lucide/svelte/icons/columns-2';
import L_Rows3 from '@lucide/svelte/icons/rows-3';
import L_Layers from '@lucide/svelte/icons/layers';
import L_NotebookPen from '@lucide/svelte/icons/notebook-pen';
import L_BadgeCheck from '@lucide/svelte/icons/badge-check';
import L_BadgeInfo from '@lucide/svelte/icons/badge-info';
import L_BadgePercent from '@lucide/svelte/icons/badge-percent';
import L_Ban from '@lucide/svelte/icons/ban';
import L_CircleSlash from '@lucide/svelte/icons/circle-slash';
import L_Undo2 from '@lucide/svelte/icons/undo-2';
import L_Redo2 from '@lucide/svelte/icons/redo-2';
import L_Power from '@lucide/svelte/icons/power';
import L_Contact from '@lucide/svelte/icons/contact';
import L_ArrowBigUp from '@lucide/svelte/icons/arrow-big-up';
import L_ArrowBigDown from '@lucide/svelte/icons/arrow-big-down';
import L_Triangle from '@lucide/svelte/icons/triangle';
import L_TriangleRight from '@lucide/svelte/icons/triangle-right';
import L_CirclePlus from '@lucide/svelte/icons/circle-plus';
import L_CircleMinus from '@lucide/svelte/icons/circle-minus';
import L_SquarePen from '@lucide/svelte/icons/square-pen';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type IconDrawing = Component<any>;

export const ICON_REGISTRY: Readonly<Record<string, IconDrawing>> = Object.freeze({
  ...CORE_ICONS,
  'lucide:circle-exclamation-point': L_CircleExclamationPoint,
  'lucide:octagon-exclamation-point': L_OctagonExclamationPoint,
  'lucide:package-open': L_PackageOpen,
  'lucide:rotate-cw': L_RotateCw,
  'lucide:rotate-ccw': L_RotateCcw,
  'lucide:log-in': L_LogIn,
  'lucide:log-out': L_LogOut,
  'lucide:arrow-right': L_ArrowRight,
  'lucide:arrow-up': L_ArrowUp,
  'lucide:arrow-down': L_ArrowDown,
  'lucide:chevron-left': L_ChevronLeft,
  'lucide:chevron-right': L_ChevronRight,
  'lucide:chevron-up': L_ChevronUp,
  'lucide:chevron-down': L_ChevronDown,
  'lucide:chevrons-left': L_ChevronsLeft,
  'lucide:chevrons-right': L_ChevronsRight,
  'lucide:chevrons-up-down': L_ChevronsUpDown,
  'lucide:ellipsis': L_Ellipsis,
  'lucide:minus': L_Minus,
  'lucide:plus': L_Plus,
  'lucide:search': L_Search,
  'lucide:settings': L_Settings,
  'lucide:settings-2': L_Settings2,
  'lucide:user': L_User,
  'lucide:users': L_Users,
  'lucide:user-round': L_UserRound,
  'lucide:user-plus': L_UserPlus,
  'lucide:user-check': L_UserCheck,
  'lucide:house': L_House,
  'lucide:layout-dashboard': L_LayoutDashboard,
  'lucide:layout-grid': L_LayoutGrid,
  'lucide:layout-list': L_LayoutList,
  'lucide:list': L_List,
  'lucide:list-ordered': L_ListOrdered,
  'lucide:list-checks': L_ListChecks,
  'lucide:list-filter': L_ListFilter,
  'lucide:star': L_Star,
  'lucide:star-off': L_StarOff,
  'lucide:bell': L_Bell,
  'lucide:bell-off': L_BellOff,
  'lucide:trash': L_Trash,
  'lucide:trash-off': L_TrashOff,
  'lucide:pencil': L_Pencil,
  'lucide:copy': L_Copy,
  'lucide:clipboard': L_Clipboard,
  'lucide:clipboard-check': L_ClipboardCheck,
  'lucide:download': L_Download,
  'lucide:upload': L_Upload,
  'lucide:file': L_File,
  'lucide:file-text': L_FileText,
  'lucide:file-down': L_FileDown,
  'lucide:file-spreadsheet': L_FileSpreadsheet,
  'lucide:image': L_Image,
  'lucide:folder': L_Folder,
  'lucide:folder-open': L_FolderOpen,
  'lucide:lock-open': L_LockOpen,
  'lucide:eye': L_Eye,
  'lucide:eye-off': L_EyeOff,
  'lucide:mail': L_Mail,
  'lucide:phone': L_Phone,
  'lucide:globe': L_Globe,
  'lucide:external-link': L_ExternalLink,
  'lucide:link': L_Link,
  'lucide:calendar': L_Calendar,
  'lucide:calendar-days': L_CalendarDays,
  'lucide:clock': L_Clock,
  'lucide:timer': L_Timer,
  'lucide:alarm-clock': L_AlarmClock,
  'lucide:funnel': L_Funnel,
  'lucide:arrow-up-down': L_ArrowUpDown,
  'lucide:arrow-down-wide-narrow': L_ArrowDownWideNarrow,
  'lucide:arrow-up-narrow-wide': L_ArrowUpNarrowWide,
  'lucide:trending-up': L_TrendingUp,
  'lucide:trending-down': L_TrendingDown,
  'lucide:chart-line': L_ChartLine,
  'lucide:chart-candlestick': L_ChartCandlestick,
  'lucide:chart-bar': L_ChartBar,
  'lucide:chart-pie': L_ChartPie,
  'lucide:chart-area': L_ChartArea,
  'lucide:chart-no-axes-column': L_ChartNoAxesColumn,
  'lucide:wallet': L_Wallet,
  'lucide:banknote': L_Banknote,
  'lucide:credit-card': L_CreditCard,
  'lucide:landmark': L_Landmark,
  'lucide:briefcase': L_Briefcase,
  'lucide:book-open': L_BookOpen,
  'lucide:newspaper': L_Newspaper,
  'lucide:graduation-cap': L_GraduationCap,
  'lucide:lightbulb': L_Lightbulb,
  'lucide:shield': L_Shield,
  'lucide:shield-check': L_ShieldCheck,
  'lucide:key-round': L_KeyRound,
  'lucide:sun': L_Sun,
  'lucide:moon': L_Moon,
  'lucide:monitor': L_Monitor,
  'lucide:maximize': L_Maximize,
  'lucide:minimize': L_Minimize,
  'lucide:maximize-2': L_Maximize2,
  'lucide:minimize-2': L_Minimize2,
  'lucide:expand': L_Expand,
  'lucide:shrink': L_Shrink,
  'lucide:scaling': L_Scaling,
  'lucide:zoom-in': L_ZoomIn,
  'lucide:zoom-out': L_ZoomOut,
  'lucide:square': L_Square,
  'lucide:menu': L_Menu,
  'lucide:panel-left': L_PanelLeft,
  'lucide:panel-left-close': L_PanelLeftClose,
  'lucide:panel-left-open': L_PanelLeftOpen,
  'lucide:grip-vertical': L_GripVertical,
  'lucide:grip': L_Grip,
  'lucide:move': L_Move,
  'lucide:pin': L_Pin,
  'lucide:pin-off': L_PinOff,
  'lucide:bookmark': L_Bookmark,
  'lucide:share-2': L_Share2,
  'lucide:send': L_Send,
  'lucide:message-circle': L_MessageCircle,
  'lucide:message-circle-question-mark': L_MessageCircleQuestionMark,
  'lucide:circle-question-mark': L_CircleQuestionMark,
  'lucide:headset': L_Headset,
  'lucide:receipt': L_Receipt,
  'lucide:shopping-cart': L_ShoppingCart,
  'lucide:shopping-cart-minus': L_ShoppingCartMinus,
  'lucide:tag': L_Tag,
  'lucide:percent': L_Percent,
  'lucide:hash': L_Hash,
  'lucide:activity': L_Activity,
  'lucide:zap': L_Zap,
  'lucide:flame': L_Flame,
  'lucide:target': L_Target,
  'lucide:gauge': L_Gauge,
  'lucide:play': L_Play,
  'lucide:pause': L_Pause,
  'lucide:square-stop': L_SquareStop,
  'lucide:volume-2': L_Volume2,
  'lucide:volume-x': L_VolumeX,
  'lucide:audio-lines': L_AudioLines,
  'lucide:save': L_Save,
  'lucide:loader': L_Loader,
  'lucide:loader-circle': L_LoaderCircle,
  'lucide:circle-dot': L_CircleDot,
  'lucide:circle': L_Circle,
  'lucide:square-check': L_SquareCheck,
  'lucide:square-x': L_SquareX,
  'lucide:toggle-left': L_ToggleLeft,
  'lucide:toggle-right': L_ToggleRight,
  'lucide:sliders-horizontal': L_SlidersHorizontal,
  'lucide:wrench': L_Wrench,
  'lucide:building': L_Building,
  'lucide:coins': L_Coins,
  'lucide:piggy-bank': L_PiggyBank,
  'lucide:hand-coins': L_HandCoins,
  'lucide:scale': L_Scale,
  'lucide:sheet': L_Sheet,
  'lucide:table': L_Table,
  'lucide:table-2': L_Table2,
  'lucide:columns-2': L_Columns2,
  'lucide:rows-3': L_Rows3,
  'lucide:layers': L_Layers,
  'lucide:notebook-pen': L_NotebookPen,
  'lucide:badge-check': L_BadgeCheck,
  'lucide:badge-info': L_BadgeInfo,
  'lucide:badge-percent': L_BadgePercent,
  'lucide:ban': L_Ban,
  'lucide:circle-slash': L_CircleSlash,
  'lucide:undo-2': L_Undo2,
  'lucide:redo-2': L_Redo2,
  'lucide:power': L_Power,
  'lucide:contact': L_Contact,
  'lucide:arrow-big-up': L_ArrowBigUp,
  'lucide:arrow-big-down': L_ArrowBigDown,
  'lucide:triangle': L_Triangle,
  'lucide:triangle-right': L_TriangleRight,
  'lucide:circle-plus': L_CirclePlus,
  'lucide:circle-minus': L_CircleMinus,
  'lucide:square-pen': L_SquarePen,
  'lucide:crown': L_CrownM,
  'lucide:radio-tower': L_RadioTowerM,
  'lucide:cpu': L_CpuM,
  'lucide:pill-bottle': L_PillBottleM,
  'lucide:bus': L_BusM,
  'lucide:shirt': L_ShirtM,
  'lucide:box': L_BoxM,
  'lucide:building-complex': L_BuildingComplexM,
});

export type IconKey = keyof typeof ICON_REGISTRY;

export function hasIcon(key: string | null | undefined): boolean {
  return !!key && Object.prototype.hasOwnProperty.call(ICON_REGISTRY, key);
}
